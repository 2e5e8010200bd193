#include "model/core/DynamicBackgroundRecipe.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json &json, const DynamicBackgroundRecipe::ColorOverride &color)
{
    json = { { "hex", color.hex.toStdString() }, { "opacity", color.opacity } };
}

void from_json(const nlohmann::json &json, DynamicBackgroundRecipe::ColorOverride &color)
{
    color.hex = JsonRead::string(json, "hex");
    color.opacity = JsonRead::number(json, "opacity");
}

void to_json(nlohmann::json &json, const DynamicBackgroundRecipe &recipe)
{
    auto colors = nlohmann::json::object();
    for (const auto &[key, value] : recipe.colors)
        colors[key.toStdString()] = value;
    auto props = nlohmann::json::object();
    for (const auto &[key, value] : recipe.props)
        props[key.toStdString()] = value;

    json = nlohmann::json::object();
    json["designID"] = recipe.designID.toStdString();
    json["designVersion"] = recipe.designVersion;
    json["colors"] = std::move(colors);
    json["props"] = std::move(props);
    json["seed"] = recipe.seed;
    if (recipe.bakedAssetName)
        json["bakedAssetName"] = recipe.bakedAssetName->toStdString();
    if (recipe.bakedGiant)
        json["bakedGiant"] = nlohmann::json::array({ recipe.bakedGiant->width, recipe.bakedGiant->height });
}

void from_json(const nlohmann::json &json, DynamicBackgroundRecipe &recipe)
{
    DynamicBackgroundRecipe read;
    read.designID = JsonRead::string(json, "designID");
    read.designVersion = JsonRead::integer(json, "designVersion");

    const auto &colors = JsonRead::member(json, "colors");
    if (!colors.is_object())
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, "colors", "Expected an object at key \"colors\"");
    // Read in place: clang cannot yet tell that the nested record is default-constructible
    // here, which get<>() needs.
    for (auto it = colors.begin(); it != colors.end(); ++it)
        from_json(it.value(), read.colors[QString::fromStdString(it.key())]);

    const auto &props = JsonRead::member(json, "props");
    if (!props.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "props", "Expected an object at key \"props\"");
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (!it.value().is_number())
            throw JsonDecodingError(
                JsonDecodingError::Kind::typeMismatch, it.key(), "Expected a number at key \"" + it.key() + "\"");
        read.props[QString::fromStdString(it.key())] = it.value().get<double>();
    }

    read.seed = JsonRead::unsignedInteger(json, "seed");
    read.bakedAssetName = JsonRead::optionalString(json, "bakedAssetName");

    const auto giant = json.find("bakedGiant");
    if (giant != json.end() && !giant->is_null()) {
        if (!giant->is_array() || giant->size() != 2 || !(*giant)[0].is_number() || !(*giant)[1].is_number())
            throw JsonDecodingError(
                JsonDecodingError::Kind::typeMismatch, "bakedGiant", "Expected [width, height] at key \"bakedGiant\"");
        read.bakedGiant = DynamicBackgroundRecipe::Size { (*giant)[0].get<double>(), (*giant)[1].get<double>() };
    }
    recipe = std::move(read);
}
