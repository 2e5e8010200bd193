/*
 * Builds the catalogue of tools an agent can call, each a JSON object with a name, a description,
 * an input schema and, for read-only tools, annotations. Small helpers make the schema pieces, one
 * function per group makes a list from them, and allTools joins the groups in a fixed order. The
 * lists are function-local statics, built at first use and handed out by const reference. From the
 * joined list, catalogData produces the bytes of a catalogue file, and unknownParameterNote finds
 * a tool's schema by name to report ignored arguments. The set of mutating tools is kept by hand
 * beside the definitions.
 */
#include "agent/MCPToolDefinitions.h"

#include "agent/MCPArguments.h"
#include "agent/MCPDesignTools.h"

#include <cmath>
#include <map>

using nlohmann::json;

namespace MCPToolDefinitions {

namespace {

// Decides which annotations tool() writes. A definition gets both hints or neither, so a read-only
// tool states explicitly whether it reaches outside the application.
enum class Hints {
    // Writes no annotations at all, rather than a readOnlyHint of false. It goes with tools that
    // open, create, change, save, close, export or upload something, which is wider than the set
    // in mutatingToolNames.
    none,
    // Reads only, and only this application's state.
    query,
    // Reads only, but asks a service outside the application.
    openWorldQuery,
};

// Assembles one catalogue entry. The two texts are copied into the JSON, so the pointers need to
// be valid only during the call, but they must not be null. The schema is taken by value and moved
// in, which lets callers pass a shared schema such as emptyObjectSchema() and have it copied,
// without the entry referring back to it.
json tool(const char *name, const char *description, json inputSchema, Hints hints)
{
    // A braced list whose elements are all pairs starting with a string becomes a JSON object; any
    // other shape becomes an array. The helpers below rely on this rule, so dropping one pair of
    // braces changes the kind of value without a compile error.
    json definition = { { "name", name }, { "description", description }, { "inputSchema", std::move(inputSchema) } };
    // readOnlyHint is true in both remaining cases, so only openWorldHint depends on the value:
    // query gives false, openWorldQuery gives true. A new enumerator for a tool that writes would
    // need its own branch, because it would otherwise be announced as read-only.
    if (hints != Hints::none)
        definition["annotations"] = { { "readOnlyHint", true }, { "openWorldHint", hints == Hints::openWorldQuery } };
    return definition;
}

// Wraps a set of properties as the schema of a tool's arguments. The properties must already be a
// JSON object: empty braces would make a null here, which is why a tool without parameters passes
// json::object(). Names in required are not compared with the properties, so a misspelled one
// would demand an argument that the schema does not describe.
json objectSchema(json properties, std::vector<std::string> required = {})
{
    // Nothing here forbids additional properties, so a misspelled argument still fits the schema.
    // unknownParameterNote is what tells the agent about such an argument after the call.
    json schema = { { "type", "object" }, { "properties", std::move(properties) } };
    // With nothing required the key is left out instead of being written as an empty array.
    // design_list_templates takes this path: it has one property and passes an empty list.
    if (!required.empty())
        schema["required"] = std::move(required);
    return schema;
}

// The most used property form: a type and a text, with no limits the schema could enforce. A range
// such as the 0-40 of paddingSides therefore stands only in the description, where the agent can
// read it but a schema check cannot apply it.
json plainProperty(const char *type, const char *description)
{
    // For example, ("boolean", "Clear this screen") gives {"type": "boolean", "description":
    // "Clear this screen"}. The type must be a JSON Schema type name, because it is passed through
    // unchecked.
    return { { "type", type }, { "description", description } };
}

// The hinge angle alone carries whole-number bounds.
json wholeBoundsProperty(int minimum, int maximum, const char *description)
{
    // The bounds stay integers in the JSON, so they are written as 0 and 180 and not as 0.0 and
    // 180.0. The type is still "number", so an angle of 92.5 fits the schema: the bounds are
    // whole, the value need not be.
    return { { "type", "number" }, { "minimum", minimum }, { "maximum", maximum }, { "description", description } };
}

// Converts Qt strings to the UTF-8 strings that the JSON library expects, keeping order and
// duplicates. An empty list gives an empty vector, which enumProperty would turn into an enum that
// no value can match.
std::vector<std::string> names(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &name : list)
        out.push_back(name.toStdString());
    return out;
}

// The file is written the way the platform's encoder writes numbers: a whole double
// without a fraction.
json withWholeDoublesAsIntegers(json value)
{
    // Integers, strings, booleans and null are not floats and pass through unchanged. Only values
    // stored as double need a decision, such as the bounds set by numberProperty.
    if (value.is_number_float()) {
        // The value keeps its meaning and changes only its stored type: -100.0 becomes -100 and
        // 16384.0 becomes 16384, while 0.1 has a fraction and stays a double. Negative zero
        // becomes plain 0.
        const double number = value.get<double>();
        // The finite test keeps out infinity, which equals its own truncation. The limit of 9.0e15
        // lies just below 2 to the power of 53, about 9.007e15, up to which a double holds each
        // whole number exactly, and far inside the 64-bit range, where a larger value would make
        // the cast undefined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<std::int64_t>(number);
        return value;
    }
    // Structured means an object or an array. The function calls itself for each element, so it
    // reaches bounds deep inside a definition, such as tools, inputSchema, properties, opacity,
    // maximum. The depth of the recursion is the nesting depth of the JSON.
    if (value.is_structured()) {
        // Iterating over an object yields its values and not its keys, so names stay as they are.
        // Each element is moved out, converted and stored back in the same place, which avoids
        // copying whole subtrees at each level and keeps array order.
        for (auto &element : value)
            element = withWholeDoublesAsIntegers(std::move(element));
    }
    return value;
}

} // namespace

// Restricts a string to a fixed choice. The values are what the agent must send, letter for
// letter, so they have to match what the tool's handler accepts; changing the case of one here
// changes the interface.
json enumProperty(const std::vector<std::string> &values, const std::string &description)
{
    // The vector becomes a JSON array of strings, so { "primary", "cover" } is written as "enum":
    // ["primary", "cover"]. Listing a value in the schema does not make it the default; defaults
    // are mentioned in the description.
    return { { "type", "string" }, { "enum", values }, { "description", description } };
}

// A number with optional inclusive limits. Unlike plainProperty, it puts the range in the schema
// itself, so a client that checks arguments can refuse a value before the call is made.
json numberProperty(const std::string &description, std::optional<double> minimum, std::optional<double> maximum)
{
    json property = { { "type", "number" }, { "description", description } };
    // This tests whether a bound was given and not whether it is non-zero, so a minimum of 0.0, as
    // opacity has, is still written.
    if (minimum)
        property["minimum"] = *minimum;
    // Each bound is independent: giving just one leaves the other side open, with no key for it.
    // Both are stored as doubles, which catalogData later turns into integers where they are
    // whole.
    if (maximum)
        property["maximum"] = *maximum;
    return property;
}

// Three numbers in the order x, y, z, used for a device's rotation and offset. What each axis
// means, its unit and its sign stand only in the description, so the text passed in has to explain
// them.
json vector3Property(const std::string &description)
{
    // Equal minItems and maxItems fix the length, so [0, 15] and [0, 15, 0, 1] both fall outside
    // the schema. The extra braces around the item type matter: one pair in a list makes the
    // object {"type": "number"}, while without them it would be an array of two strings.
    return { { "type", "array" }, { "items", { { "type", "number" } } }, { "minItems", 3 }, { "maxItems", 3 },
        { "description", description } };
}

// A list of strings without a minimum length or a uniqueness rule, so an empty list and repeated
// entries fit the schema. The callers use it for artboard UUIDs, where leaving the argument out
// stands for all artboards.
json stringArrayProperty(const std::string &description)
{
    return { { "type", "array" }, { "items", { { "type", "string" } } }, { "description", description } };
}

// The schema for tools that take no arguments. With no properties in it, any argument sent to such
// a tool is one the schema does not know.
const json &emptyObjectSchema()
{
    // Passing json::object() makes "properties" an empty object; a default-constructed json would
    // appear as null, which is not a valid value for that keyword. The static is initialised once,
    // even when several threads make the first call together.
    static const json schema = objectSchema(json::object());
    return schema;
}

// Shared by the tools that act on an open document, so the wording stays the same across them. A
// few document tools describe the parameter in their own words instead and must be edited
// separately.
const json &documentIdProperty()
{
    // Callers put this into their own schema, which copies it. Changing the text therefore affects
    // all definitions that use it, but only through the source: once the lists are built, they no
    // longer refer to this object.
    static const json property = plainProperty("string", "The document ID");
    return property;
}

// Describes the artboard as a plain UUID string, without saying whether it may be a translation.
// Tools for which that matters say so in their own description, as deleting and renaming do, or
// use their own property text.
const json &artboardIdProperty()
{
    static const json property = plainProperty("string", "The artboard UUID");
    return property;
}

// Gives short language codes as examples. The App Store Connect tools do not use it for their
// locale parameter, whose examples carry a region, such as 'en-US'; the two kinds of code should
// not be mixed up when a tool is added.
const json &languageCodeProperty()
{
    static const json property = plainProperty("string", "Language code (e.g. 'es', 'fr', 'de', 'ja')");
    return property;
}

// The parameters of design_set_background, kept apart from designTools because of their number.
// Each call builds a new object that the caller owns and can move into a schema.
json backgroundProperties()
{
    // One flat object covers all three background types. Which parameter belongs to which type
    // stands in the descriptions: the schema requires only documentId, artboardId and type, so a
    // 'gradient' without topHex still fits it, and the check for that cannot come from the schema.
    return {
        { "documentId", documentIdProperty() },
        { "artboardId", artboardIdProperty() },
        { "type", enumProperty({ "color", "gradient", "image" }, "Background type") },
        { "colorHex", plainProperty("string", "Hex color for 'color' type (e.g. '#FF5733'). Required for 'color'.") },
        { "topHex", plainProperty("string", "Top color hex for 'gradient' type. Required for 'gradient'.") },
        { "bottomHex", plainProperty("string", "Bottom color hex for 'gradient' type. Required for 'gradient'.") },
        { "imagePath",
            plainProperty("string",
                "Absolute file path to an image for 'image' type (PNG, JPEG, HEIC). Send this or builtInId. The file "
                "is copied into the document. Place files in the configured Agent Import Folder or the MCPAssets "
                "staging directory if direct read fails.") },
        { "builtInId",
            plainProperty("string",
                "For 'image' type: a built-in panorama id from design_list_panoramas, for example "
                "'background-pano-1'. Send this or imagePath.") },
        { "panorama",
            plainProperty("boolean",
                "For 'image' type: true spans the image across every base artboard in this artboard's row as one "
                "panorama, with fill 'fill'. The image must be wide enough for the row (see design_get_artboard's "
                "panorama field), or the call fails and changes nothing. Send it with a base artboard; language "
                "variants that link their background follow their base. false by default: only this artboard "
                "changes.") },
        { "fill",
            enumProperty({ "fit", "fill", "stretch" },
                "Fill mode for 'image' type, 'fill' by default. Can be sent alone (without imagePath or builtInId) to "
                "change the fill of an existing image background.") },
    };
}

// A group of its own for the tool an agent should call first. allTools puts this group at the
// front, so the tool also comes first in the catalogue.
const std::vector<json> &appTools()
{
    // The list is const and never grows after it is built, so references to its elements stay
    // valid until the program exits. The same holds for the other groups.
    static const std::vector<json> tools {
        tool("app_get_context",
            "Start here. Lists the open documents (which one is frontmost and which artboards the user selected), the "
            "folders Glimmet can read images from and export to, supported image formats, the app version, and whether "
            "App Store Connect credentials are set up.",
            emptyObjectSchema(), Hints::query),
    };
    return tools;
}

// Tools for a document as a whole. Listing and the snapshot are marked as queries; opening,
// creating, saving and closing carry no hints. None of these names is in mutatingToolNames,
// although they are not read-only.
const std::vector<json> &documentTools()
{
    // Tool names and parameter names are the interface: agents call by them and
    // unknownParameterNote looks them up. The descriptions are the other half of it, since they
    // are where an agent learns of conditions that a schema cannot state, such as the refusal to
    // save a document that has no file yet.
    static const std::vector<json> tools {
        tool("document_list", "List all currently open Glimmet documents", emptyObjectSchema(), Hints::query),
        tool("document_open", "Open a .glimmet document from disk",
            objectSchema({ { "path", plainProperty("string", "Absolute path to the .glimmet file") } }, { "path" }),
            Hints::none),
        tool("document_create", "Create a new blank Glimmet document", emptyObjectSchema(), Hints::none),
        tool("document_snapshot",
            "Get a summary of a document's current state including artboards, languages, and metadata",
            objectSchema({ { "documentId",
                             plainProperty("string", "The document ID returned by document_list or document_open") } },
                { "documentId" }),
            Hints::query),
        tool("document_save",
            "Save a document to its existing file. Never opens a dialog. Returns an error for a document that has "
            "never been saved (for example one made with document_create), because only the user can choose where it "
            "goes. Also returns an error, without overwriting, if the file was moved, deleted, or changed by another "
            "app.",
            objectSchema({ { "documentId", plainProperty("string", "The document ID to save") } }, { "documentId" }),
            Hints::none),
        tool("document_close", "Close a document",
            objectSchema({ { "documentId", plainProperty("string", "The document ID to close") } }, { "documentId" }),
            Hints::none),
    };
    return tools;
}

// Tools that inspect and edit artboards. Each one marked Hints::none here is also named in
// mutatingToolNames, so a new editing tool means a change in both places.
const std::vector<json> &designTools()
{
    // The upsert tools share one pattern: the id of the block or device is optional, and leaving
    // it out creates a new one. Something needed only on creation, such as imagePath for an image
    // or kind for a shape, therefore cannot be in the required list and is explained in its
    // description. The font weights are read from MCPDesignTools once, when this list is built, so
    // the enum does not follow a later change of that list at run time.
    static const std::vector<json> tools {
        tool("design_list_artboards", "List all artboards in a document with their basic properties",
            objectSchema({ { "documentId", documentIdProperty() } }, { "documentId" }), Hints::query),
        tool("design_get_artboard",
            "Get full details of a specific artboard including text blocks, image blocks, device models, background, "
            "and camera. When the artboard shares its row with others, panorama gives the base artboards in row order "
            "(rowArtboardIds), this artboard's 1-based position, the panorama image size to make (recommendedWidthPx x "
            "recommendedHeightPx), the narrowest image that still spans the row at that height (minimumWidthPx), and "
            "whether this artboard shows a panorama slice now (active).",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() } },
                { "documentId", "artboardId" }),
            Hints::query),
        tool("design_list_templates",
            "List available design templates (the ones in Glimmet's template chooser plus older built-in ones). The "
            "full list is long, so pass the artboard's sizePresetId to get only templates that fit it. hasPreview says "
            "whether design_get_template_preview has a thumbnail; setLabel groups templates designed to be used "
            "together.",
            objectSchema({ { "sizePresetId",
                             plainProperty("string",
                                 "Size preset ID of the artboard the template is for. Recommended: without it the list "
                                 "includes every size.") } },
                {}),
            Hints::query),
        tool("design_get_template",
            "Get a template's full recipe: devices with their poses, text blocks with fonts, sizes and padding, "
            "background, and camera. Useful for matching an existing look by hand.",
            objectSchema({ { "templateId", plainProperty("string", "Template ID from design_list_templates") } },
                { "templateId" }),
            Hints::query),
        tool("design_get_template_preview",
            "Get the thumbnail Glimmet's template chooser shows for a template, as a PNG image",
            objectSchema({ { "templateId", plainProperty("string", "Template ID from design_list_templates") } },
                { "templateId" }),
            Hints::query),
        tool("design_list_panoramas",
            "List Glimmet's built-in panoramic backgrounds with their pixel sizes and a JPEG preview of each, for "
            "design_set_background with type 'image', builtInId, and panorama: true",
            emptyObjectSchema(), Hints::query),
        tool("design_list_size_presets", "List available artboard size presets (e.g. iPhone, iPad, Mac)",
            emptyObjectSchema(), Hints::query),
        tool("design_list_device_assets", "List valid device asset names for design_upsert_device, with display names",
            emptyObjectSchema(), Hints::query),
        tool("design_create_artboard", "Create a new artboard with a given name and size",
            objectSchema(
                { { "documentId", documentIdProperty() },
                    { "name", plainProperty("string", "Artboard name: one line, up to 100 characters") },
                    { "sizePresetId",
                        plainProperty("string", "Size preset ID (use design_list_size_presets to see options)") },
                    { "widthPx", plainProperty("integer", "Custom width in pixels (used if no sizePresetId)") },
                    { "heightPx", plainProperty("integer", "Custom height in pixels (used if no sizePresetId)") } },
                { "documentId", "name" }),
            Hints::none),
        tool("design_delete_artboard",
            "Delete an artboard and its language variants. Pass the source artboard's ID: a translation (an artboard "
            "with a parentId) can't be deleted on its own. To drop a language from every artboard, use "
            "localization_remove_language.",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() } },
                { "documentId", "artboardId" }),
            Hints::none),
        tool("design_rename_artboard",
            "Rename an artboard. Translations share their source artboard's name, so the source and all its "
            "translations get the new name. Passing a translation's ID (an artboard with a parentId) renames its "
            "source. The name also appears in exported file names.",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "name", plainProperty("string", "New name: one line, up to 100 characters") } },
                { "documentId", "artboardId", "name" }),
            Hints::none),
        tool("design_apply_template",
            "Apply a design template to an artboard (sets devices, background, text styles, camera)",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "templateId", plainProperty("string", "Template ID from design_list_templates") } },
                { "documentId", "artboardId", "templateId" }),
            Hints::none),
        tool("design_set_background",
            "Set the background style of an artboard: a solid color, a gradient, or an image. With type 'image' and "
            "panorama: true, one wide image spans every artboard in the artboard's row, each showing its own slice. "
            "design_get_artboard's panorama field gives the image size to make; design_list_panoramas lists the "
            "built-in panoramas",
            objectSchema(backgroundProperties(), { "documentId", "artboardId", "type" }), Hints::none),
        tool("design_upsert_text_block",
            "Create or update a text block on an artboard. Omit textBlockId to create new.",
            objectSchema(
                { { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                    { "textBlockId",
                        plainProperty("string", "UUID of existing text block to update (omit to create new)") },
                    { "string", plainProperty("string", "The text content") },
                    { "fontFamily", plainProperty("string", "Font family name") },
                    { "weight", enumProperty(names(MCPDesignTools::fontWeightNames()), "Font weight") },
                    { "sizePt",
                        plainProperty("number",
                            "Font size in layout points, greater than 0. One point is two pixels of the exported "
                            "image.") },
                    { "colorHex", plainProperty("string", "Text color hex (e.g. '#FFFFFF')") },
                    { "alignment",
                        enumProperty(
                            { "leading", "center", "trailing" }, "Horizontal text alignment within the side padding") },
                    { "paddingTop",
                        plainProperty("number",
                            "Distance from the artboard's top edge to the top of the text, as a percentage of the "
                            "artboard height (0-100)") },
                    { "paddingSides",
                        plainProperty("number",
                            "Equal left and right padding, as a percentage of the artboard width (0-40). Do not "
                            "combine with paddingLeft or paddingRight.") },
                    { "paddingLeft",
                        plainProperty("number",
                            "Left padding, as a percentage of the artboard width (0-40). A side not sent keeps its "
                            "current padding.") },
                    { "paddingRight",
                        plainProperty("number",
                            "Right padding, as a percentage of the artboard width (0-40). A side not sent keeps its "
                            "current padding.") },
                    { "role", plainProperty("string", "Role identifier for this text block") } },
                { "documentId", "artboardId" }),
            Hints::none),
        tool("design_remove_text_block", "Remove a text block from an artboard",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "textBlockId", plainProperty("string", "UUID of the text block to remove") } },
                { "documentId", "artboardId", "textBlockId" }),
            Hints::none),
        tool("design_upsert_image_block",
            "Create or update an overlay image on an artboard. Omit imageBlockId to create new. Supports image file "
            "import, role, scale, position, opacity, rotation, and ordering.",
            objectSchema(
                { { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                    { "imageBlockId",
                        plainProperty("string", "UUID of existing image block to update (omit to create new)") },
                    { "imagePath",
                        plainProperty("string",
                            "Absolute path to the image file. Required when creating a new image block. Must be within "
                            "the user's configured Agent Import Folder or the MCPAssets staging directory if direct "
                            "access is unavailable.") },
                    { "role", plainProperty("string", "Role/name shown in the Images inspector") },
                    { "xPct",
                        numberProperty("Horizontal position of the image center, as a percentage of the artboard width "
                                       "from the left edge (default 50)",
                            -100.0, 200.0) },
                    { "yPct",
                        numberProperty("Vertical position of the image center, as a percentage of the artboard height "
                                       "from the top edge (default 50)",
                            -100.0, 200.0) },
                    { "scalePct", numberProperty("Image scale percentage (default 30)", 0.1, 200.0) },
                    { "opacity", numberProperty("Image opacity percentage (default 100)", 0.0, 100.0) },
                    { "rotationDeg",
                        numberProperty(
                            "Clockwise rotation in degrees about the image center (default 0)", 0.0, 360.0) },
                    { "index", plainProperty("integer", "0-based order position within the artboard's image list") } },
                { "documentId", "artboardId" }),
            Hints::none),
        tool("design_upsert_shape_block",
            "Create or update a shape (rectangle or ellipse) on an artboard. Omit shapeBlockId to create one. Shapes "
            "are drawn above devices, share the image stacking order, and appear in design_get_artboard as image "
            "blocks with a shape field; remove one with design_remove_image_block. Sizes are artboard pixels; the "
            "border is drawn inside the shape's box.",
            objectSchema(
                { { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                    { "shapeBlockId",
                        plainProperty("string", "UUID of an existing shape to update (omit to create new)") },
                    { "kind", enumProperty({ "rectangle", "ellipse" }, "Shape kind. Required when creating.") },
                    { "role", plainProperty("string", "Name shown in the Shapes inspector") },
                    { "widthPx",
                        numberProperty(
                            "Box width in artboard pixels (default 40 percent of the artboard width)", 1.0, 16384.0) },
                    { "heightPx",
                        numberProperty("Box height in artboard pixels (default: a circle for ellipses, 0.6 of the "
                                       "width for rectangles)",
                            1.0, 16384.0) },
                    { "xPct",
                        numberProperty("Horizontal position of the shape center, as a percentage of the artboard width "
                                       "from the left edge (default 50)",
                            -100.0, 200.0) },
                    { "yPct",
                        numberProperty("Vertical position of the shape center, as a percentage of the artboard height "
                                       "from the top edge (default 50)",
                            -100.0, 200.0) },
                    { "fillColor",
                        plainProperty(
                            "string", "Fill as #RRGGBB or #RRGGBBAA, or none for no fill (default #FFD149)") },
                    { "borderColor", plainProperty("string", "Border color as #RRGGBB or #RRGGBBAA") },
                    { "borderWidthPx",
                        numberProperty(
                            "Border width in artboard pixels; 0 removes the border (default 0)", 0.0, 400.0) },
                    { "cornerRadiusPx",
                        numberProperty("Corner radius in artboard pixels, rectangles only (default 0)", 0.0, 4096.0) },
                    { "opacity", numberProperty("Opacity percentage (default 100)", 0.0, 100.0) },
                    { "rotationDeg",
                        numberProperty(
                            "Clockwise rotation in degrees about the shape center (default 0)", 0.0, 360.0) },
                    { "index",
                        plainProperty(
                            "integer", "0-based position in the artboard's shared image and shape stacking order") } },
                { "documentId", "artboardId" }),
            Hints::none),
        tool("design_remove_image_block", "Remove an overlay image from an artboard",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "imageBlockId", plainProperty("string", "UUID of the image block to remove") } },
                { "documentId", "artboardId", "imageBlockId" }),
            Hints::none),
        tool("design_upsert_device", "Add or update a 3D device model on an artboard. Omit modelId to create new.",
            objectSchema(
                { { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                    { "modelId", plainProperty("string", "UUID of existing model to update (omit to add new)") },
                    { "assetName",
                        plainProperty("string",
                            "Device asset name. Use design_list_device_assets for valid values (e.g. 'iPhone17ProMax', "
                            "'Pixel10Pro')") },
                    { "deviceStyle", enumProperty({ "realistic", "clay", "uiOnly" }, "Device style") },
                    { "realisticFinish",
                        plainProperty("string",
                            "Realistic finish for iPhone 18 Pro Max: iphone18pro.burgundy.v1, iphone18pro.glacier.v1, "
                            "iphone18pro.silver.v1, iphone18pro.black.v1, or original. Preserved in Clay/UI Only.") },
                    { "clayColorHex", plainProperty("string", "Clay color hex (for clay style)") },
                    { "hingeAngleDeg", wholeBoundsProperty(0, 180, "Duo hinge angle: 0 closed, 180 flat") },
                    { "showsDisplayCutout",
                        plainProperty("boolean",
                            "Camera cutout on supported devices (iPhone 18 Pro Max display or Duo cover); defaults to "
                            "true. UI Only hides it while preserving this preference.") },
                    { "rotationDeg",
                        vector3Property("Rotation in degrees as three numbers [x, y, z]. x tilts the device forward or "
                                        "back, y turns it left or right, z spins it.") },
                    { "scale", plainProperty("number", "Uniform scale factor, greater than 0") },
                    { "positionOffset",
                        vector3Property(
                            "Offset of the device from the artboard center as three numbers [x, y, z], in scene units. "
                            "With the default camera the artboard is about 0.189 units tall at z = 0, so y = 0.0946 "
                            "puts the device's origin on the top edge. +y moves up and +z moves toward the camera. +x "
                            "moves the device LEFT, so the inspector shows X with the opposite sign.") } },
                { "documentId", "artboardId" }),
            Hints::none),
        tool("design_set_device_screenshot",
            "Set the screenshot image displayed on a device model's screen. The app is sandboxed — to read files the "
            "user must configure an Agent Import Folder in Glimmet Settings > AI Agents (MCP). Files within that "
            "folder (and all subfolders) are accessible. Alternatively, copy images into "
            "~/.local/share/group.app.glimmet/MCPAssets/ as a staging area.",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "modelId", plainProperty("string", "UUID of the device model") },
                             { "screenRole",
                                 enumProperty({ "primary", "cover" },
                                     "Defaults to primary; primary spans both inner halves on Duo") },
                             { "clear", plainProperty("boolean", "Clear this screen instead of importing a file") },
                             { "screenshotPath",
                                 plainProperty("string",
                                     "Absolute path to the screenshot image file. Must be within the user's configured "
                                     "Agent Import Folder or the MCPAssets staging directory.") } },
                { "documentId", "artboardId", "modelId" }),
            Hints::none),
        tool("design_remove_device", "Remove a device model from an artboard",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() },
                             { "modelId", plainProperty("string", "UUID of the device model to remove") } },
                { "documentId", "artboardId", "modelId" }),
            Hints::none),
        tool("design_link_screenshot_folder",
            "Link a folder of screenshots that automatically map to device models by locale and device type. The "
            "folder must be inside the Agent Import Folder.",
            objectSchema({ { "documentId", documentIdProperty() },
                             { "folderPath", plainProperty("string", "Absolute path to the screenshot folder") } },
                { "documentId", "folderPath" }),
            Hints::none),
        tool("design_refresh_screenshots", "Re-scan the linked screenshot folder and apply images to matching devices",
            objectSchema({ { "documentId", documentIdProperty() } }, { "documentId" }), Hints::none),
    };
    return tools;
}

// Tools that render artboards. Both only read the document, but the first writes files and so has
// no read-only hint, while the preview returns its image in the result and counts as a query.
const std::vector<json> &exportTools()
{
    // Only documentId is required for an export. Omitted artboardIds mean all artboards, and an
    // omitted outputDir means a default folder, so the shortest call exports the whole document.
    static const std::vector<json> tools {
        tool("design_export_artboards",
            "Export artboards as PNG images at their native size. Returns each file's path and pixel size. Glimmet is "
            "sandboxed: it can write inside the Agent Import Folder or the staging directory (app_get_context lists "
            "both).",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "artboardIds", stringArrayProperty("Artboard UUIDs to export (omit for all)") },
                    { "outputDir",
                        plainProperty("string",
                            "Absolute path to the output folder. Omit to export to 'Glimmet Exports/<document name>' "
                            "inside the Agent Import Folder, or to the staging directory when none is configured.") },
                    { "includePreviews",
                        plainProperty("boolean",
                            "Also return a small PNG of each exported file (512 px long edge, up to 12), for hosts "
                            "that cannot read Glimmet's folders. Defaults to false.") },
                },
                { "documentId" }),
            Hints::none),
        tool("design_export_preview",
            "Render a single artboard and return it as a base64-encoded PNG for visual inspection",
            objectSchema({ { "documentId", documentIdProperty() }, { "artboardId", artboardIdProperty() } },
                { "documentId", "artboardId" }),
            Hints::query),
    };
    return tools;
}

// Tools for languages, translated artboards and App Store texts. As in designTools, each tool here
// without hints appears in mutatingToolNames; the ones that list or get are queries.
const std::vector<json> &localizationTools()
{
    // For metadata, an omitted languageCode means the base language, so the get and set tools
    // require only documentId, while the translation tools need an explicit target. The limits of
    // 4000 and 170 characters stand in the descriptions alone: the schema has no maxLength, so a
    // longer text still fits it.
    static const std::vector<json> tools {
        tool("localization_list_languages",
            "List existing and available languages for a document, including variant counts",
            objectSchema({ { "documentId", documentIdProperty() } }, { "documentId" }), Hints::query),
        tool("localization_set_base_language", "Set the base (source) language code for the document",
            objectSchema({ { "documentId", documentIdProperty() }, { "languageCode", languageCodeProperty() } },
                { "documentId", "languageCode" }),
            Hints::none),
        tool("localization_add_language",
            "Add a target language and create variant artboards for all base artboards. Optionally auto-translate.",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "languageCode", languageCodeProperty() },
                    { "autoTranslate",
                        plainProperty("boolean", "Whether to auto-translate text blocks (default: true)") },
                },
                { "documentId", "languageCode" }),
            Hints::none),
        tool("localization_remove_language", "Remove a language and all its variant artboards from the project",
            objectSchema({ { "documentId", documentIdProperty() }, { "languageCode", languageCodeProperty() } },
                { "documentId", "languageCode" }),
            Hints::none),
        tool("localization_set_translated_text",
            "Manually set the translated text for a specific text block on a variant artboard",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "artboardId", artboardIdProperty() },
                    { "textBlockId", plainProperty("string", "UUID of the text block") },
                    { "translatedString", plainProperty("string", "The translated text to set") },
                },
                { "documentId", "artboardId", "textBlockId", "translatedString" }),
            Hints::none),
        tool("localization_translate_artboard",
            "Queue auto-translation of a base artboard's text blocks into a target language",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "artboardId", plainProperty("string", "UUID of the base artboard to translate from") },
                    { "languageCode", languageCodeProperty() },
                },
                { "documentId", "artboardId", "languageCode" }),
            Hints::none),
        tool("localization_get_metadata",
            "Get App Store metadata (description, promotionalText, whatsNew) for a language",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "languageCode", plainProperty("string", "Language code, or omit for base language metadata") },
                },
                { "documentId" }),
            Hints::query),
        tool("localization_set_metadata",
            "Set App Store metadata fields for a language (description, promotionalText, whatsNew)",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "languageCode", plainProperty("string", "Language code, or omit for base language") },
                    { "description", plainProperty("string", "App Store description (max 4000 chars)") },
                    { "promotionalText", plainProperty("string", "Promotional text (max 170 chars)") },
                    { "whatsNew", plainProperty("string", "What's New text (max 4000 chars)") },
                },
                { "documentId" }),
            Hints::none),
        tool("localization_list_metadata_languages", "List all languages that have App Store metadata configured",
            objectSchema({ { "documentId", documentIdProperty() } }, { "documentId" }), Hints::query),
        tool("localization_translate_metadata",
            "Queue auto-translation of base App Store metadata into a target language",
            objectSchema({ { "documentId", documentIdProperty() }, { "languageCode", languageCodeProperty() } },
                { "documentId", "languageCode" }),
            Hints::none),
    };
    return tools;
}

// Tools for App Store Connect. This is the one group that uses Hints::openWorldQuery, for the
// calls that read from the service. Uploads and the creation of a version carry no hints, and they
// are not in mutatingToolNames either, which lists only design and localization tools.
const std::vector<json> &ascTools()
{
    // One text for the three tools that take a platform, so that they list the same values and the
    // same default. It is a plain string property and not an enum, so the schema accepts other
    // spellings. The JSON copies the text each time it is used.
    static const char *const platform = "Platform: IOS, IPADOS, MAC_OS, WATCH_OS, or VISION_OS. Defaults to the "
                                        "configured ASC platform. WATCH_OS maps to IOS; Watch screenshots require an "
                                        "editable IOS version.";
    // The tools build on each other: asc_list_apps gives the appId for asc_list_versions, which
    // gives the appStoreVersionId that the uploads require. Checking credentials is a plain query,
    // because it looks at the stored setup, while testing the connection goes out to the service.
    static const std::vector<json> tools {
        tool("asc_check_credentials",
            "Check whether App Store Connect API credentials are configured, and which account the asc tools use "
            "(the person switches accounts in Glimmet Settings > Integrations)",
            emptyObjectSchema(), Hints::query),
        tool("asc_test_connection", "Test the App Store Connect API connection using saved credentials",
            emptyObjectSchema(), Hints::openWorldQuery),
        tool("asc_list_apps", "List all apps accessible with the configured ASC API key", emptyObjectSchema(),
            Hints::openWorldQuery),
        tool("asc_list_versions", "List App Store versions for an app, showing which are editable",
            objectSchema({ { "appId", plainProperty("string", "App ID from asc_list_apps") },
                             { "platform", plainProperty("string", platform) } },
                { "appId" }),
            Hints::openWorldQuery),
        tool("asc_upload_screenshots",
            "Render artboards and upload as screenshots to App Store Connect for a given locale",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "appStoreVersionId", plainProperty("string", "Version ID from asc_list_versions") },
                    { "locale", plainProperty("string", "ASC locale code (e.g. 'en-US', 'fr-FR')") },
                    { "platform", plainProperty("string", platform) },
                    { "artboardIds",
                        stringArrayProperty("Optional artboard UUIDs to upload (omit for all eligible artboards for "
                                            "the platform). WATCH_OS skips non-Watch dimensions.") },
                },
                { "documentId", "appStoreVersionId", "locale" }),
            Hints::none),
        tool("asc_upload_creative_asset",
            "Render one Header, Search Results, or shared artboard and assign it to an editable iOS version and "
            "matching locale. Replaces the existing selected placement; shared artwork replaces both Header and "
            "Search Results. Does not submit for review or publish.",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "appStoreVersionId", plainProperty("string", "Editable iOS version ID from asc_list_versions") },
                    { "locale",
                        plainProperty(
                            "string", "ASC locale code matching the artboard's language (e.g. 'en-US', 'fr-FR')") },
                    { "artboardId",
                        plainProperty("string", "UUID of the Header, Search Results, or shared artboard to upload") },
                },
                { "documentId", "appStoreVersionId", "locale", "artboardId" }),
            Hints::none),
        tool("asc_upload_metadata", "Upload App Store metadata (description, promotionalText, whatsNew) for a locale",
            objectSchema(
                {
                    { "documentId", documentIdProperty() },
                    { "appStoreVersionId", plainProperty("string", "Version ID from asc_list_versions") },
                    { "locale", plainProperty("string", "ASC locale code (e.g. 'en-US', 'fr-FR')") },
                    { "languageCode",
                        plainProperty("string", "Glimmet language code to source metadata from (e.g. 'en', 'fr')") },
                },
                { "documentId", "appStoreVersionId", "locale" }),
            Hints::none),
        tool("asc_create_version", "Create a new App Store version for an app",
            objectSchema(
                {
                    { "appId", plainProperty("string", "App ID from asc_list_apps") },
                    { "versionString", plainProperty("string", "Version string (e.g. '2.1.0')") },
                    { "platform", plainProperty("string", platform) },
                },
                { "appId", "versionString" }),
            Hints::none),
    };
    return tools;
}

// The complete catalogue, and the source for both the file and the schema lookup. A tool missing
// here is absent from the file, and unknownParameterNote would return its results without a check.
// Names should be unique across all groups, because the lookup keeps just one schema per name.
const std::vector<json> &allTools()
{
    // The function is called at the point of initialisation, so the joined list can be const and
    // is still built just once. The group lists are created during this first call if nobody asked
    // for them before.
    static const std::vector<json> tools = [] {
        std::vector<json> all;
        // The order of the groups is the order of the catalogue. Pointers are used so that looping
        // does not copy a whole list; the insert then copies the definitions, so the joined list
        // owns its entries apart from the groups. A new group has to be added to this line to take
        // effect.
        for (const auto *group :
            { &appTools(), &documentTools(), &designTools(), &exportTools(), &localizationTools(), &ascTools() })
            all.insert(all.end(), group->begin(), group->end());
        return all;
    }();
    return tools;
}

// Names of the tools that change a document's design or its localization. Tools that open, save,
// close or export a document, and those that upload, are left out, so absence from this set does
// not mean that a tool only reads.
const std::set<std::string> &mutatingToolNames()
{
    // Nothing derives these names from the definitions or compares the two. Renaming a tool in its
    // group without changing it here drops it from the set silently, since a lookup by the new
    // name finds nothing. The set sorts its entries, so their order here has no effect.
    static const std::set<std::string> names { "design_create_artboard", "design_delete_artboard",
        "design_rename_artboard", "design_apply_template", "design_set_background", "design_upsert_text_block",
        "design_remove_text_block", "design_upsert_image_block", "design_remove_image_block",
        "design_upsert_shape_block", "design_upsert_device", "design_set_device_screenshot", "design_remove_device",
        "design_link_screenshot_folder", "design_refresh_screenshots", "localization_set_base_language",
        "localization_add_language", "localization_remove_language", "localization_set_translated_text",
        "localization_translate_artboard", "localization_set_metadata", "localization_translate_metadata" };
    return names;
}

// The introduction to the whole server, as opposed to the description of a single tool: the order
// in which to call things, the coordinate systems and the file access rules. catalogData puts it
// into the file next to the tools.
const std::string &serverInstructions()
{
    // Adjacent literals join into one string, so each piece must end in a space or a line break to
    // keep words apart. Several facts are repeated from tool descriptions and must change together
    // with them: one point being two pixels, so a sizePt of 60 is 120 pixels, and the artboard
    // height of about 0.189 scene units, half of which, measured from the centre, gives the 0.0946
    // of the top edge.
    static const std::string text
        = "Glimmet designs App Store screenshots. A document holds artboards, one per screenshot. Each artboard has a "
          "background, text blocks, overlay images, and 3D device models that show the user's app screenshots.\n"
          "\n"
          "Call app_get_context first. It lists the open documents (which one is frontmost and which artboards the "
          "user selected), the folders Glimmet can read and write, and whether App Store Connect is set up.\n"
          "\n"
          "A typical flow: document_open or document_create, design_list_size_presets, design_create_artboard, "
          "design_list_templates with the artboard's sizePresetId and design_get_template_preview to pick a look, "
          "design_apply_template, then edit text, devices, and the background, check the result with "
          "design_export_preview, and finish with design_export_artboards.\n"
          "\n"
          "Layout, all measured on the artboard with the origin at the top left:\n"
          "- Text blocks have no position or height. paddingTop is the distance from the top edge to the text, as a "
          "percentage of the artboard height. Side padding is a percentage of the artboard width, and text wraps "
          "between the two sides. sizePt is in layout points; one point is two pixels of the exported image. Blocks "
          "are placed independently, so leave room for every line a long headline can wrap to, and check with "
          "design_export_preview.\n"
          "- Image blocks: xPct and yPct place the image's center, as percentages of the artboard width and height.\n"
          "- Devices: positionOffset [x, y, z] is in scene units from the artboard center. With the default camera the "
          "artboard is about 0.189 units tall at z = 0, so y = 0.0946 is the top edge. +y moves up, +z moves toward "
          "the camera (the device looks larger), and +x moves the device LEFT. rotationDeg is [x, y, z] in degrees. "
          "scale is uniform.\n"
          "\n"
          "Panoramas: one wide image can span a row of artboards (the artboards of one size, in order), each showing "
          "its own slice. Read the size to make from design_get_artboard's panorama field, then call "
          "design_set_background with type 'image', panorama: true, and imagePath, or builtInId from "
          "design_list_panoramas. An image too narrow for the row is rejected with the minimum size.\n"
          "\n"
          "Files: Glimmet is sandboxed. It reads images from the Agent Import Folder the user picks in Glimmet "
          "Settings > AI Agents (MCP), and from the staging directory. Exports default to \"Glimmet Exports\" inside "
          "the Agent Import Folder, or to the staging directory when none is set. If you cannot read exported files, "
          "pass includePreviews: true or use design_export_preview.\n"
          "\n"
          "design_create_artboard, design_set_background, the three design_upsert tools, "
          "design_link_screenshot_folder, and design_export_artboards reject invalid arguments with an error naming "
          "each bad parameter, and change nothing. The design_upsert tools end their result with the values that "
          "applied. Every tool's result names any argument it does not recognize.";
    return text;
}

// Produces the catalogue as the bytes of a JSON file without writing anything to disk. The time
// and the version come from the caller, so the function reads no clock itself and a caller can fix
// both to get a predictable result. An empty array means that no text could be made, and a caller
// has to test for that before storing it.
QByteArray catalogData(const std::optional<std::string> &appVersion, const QDateTime &now)
{
    // The time is converted to UTC before formatting, so it does not depend on the time zone of
    // the machine: 10:00 at two hours ahead of UTC is written as 08:00:00Z. The JSON object keeps
    // its keys sorted, so the order of these lines does not decide the order in the file.
    json file = {
        { "schemaVersion", 1 },
        { "generatedAt", now.toUTC().toString(Qt::ISODate).toStdString() },
        { "instructions", serverInstructions() },
        { "tools", allTools() },
    };
    // Without a version the key is missing, not null, so a reader of the file must treat it as
    // optional.
    if (appVersion)
        file["appVersion"] = *appVersion;
    // The conversion runs on this function's own copy, so the shared definitions from allTools
    // keep their double bounds: an opacity limit held as 100.0 there appears as 100 in the file.
    // It has to happen before serializing, since the text can no longer tell the two kinds of
    // number apart by type.
    const auto text = MCPDesignTools::serialized(withWholeDoublesAsIntegers(std::move(file)), false, true);
    // A missing text becomes an empty byte array instead of an error, so the reason for the
    // failure does not reach the caller.
    return text ? QByteArray::fromStdString(*text) : QByteArray();
}

// Adds a remark to a finished tool result when the call had arguments that the tool's schema does
// not name. It works on the result after the fact and neither stops the call nor alters its other
// fields. The result is taken by value and handed back, so a caller has to use the returned one.
MCPToolResult unknownParameterNote(
    MCPToolResult result, const std::string &toolName, const std::optional<json> &arguments)
{
    // Every call is checked: the schemas are looked up by name, never built again.
    static const std::map<std::string, const json *> schemas = [] {
        // The values are pointers into the definitions held by allTools, which spares a second
        // copy of each schema. They stay valid because that list is const and static, and because
        // it is complete before this map is, it is also destroyed after it.
        std::map<std::string, const json *> byName;
        // The loop variable must be a reference: with a copy, the stored addresses would point
        // into an object that is gone after each pass. at() throws for a missing key, but tool()
        // writes both keys into each definition. If a name occurred twice, emplace would keep the
        // first schema and ignore the second.
        for (const json &definition : allTools())
            byName.emplace(definition.at("name").get<std::string>(), &definition.at("inputSchema"));
        return byName;
    }();
    // The name must match exactly, including case. A name outside the catalogue is not an error
    // here: it skips the block and the result comes back unchanged at the end.
    if (const auto found = schemas.find(toolName); found != schemas.end()) {
        // The arguments are passed on as an optional, so a call without any needs no special
        // handling in this function. The schema is the tool's own, so a parameter known to one
        // tool can still be unknown to another.
        const auto unknown = MCPArguments::unknownKeys(arguments, *found->second);
        // The usual case: all arguments are known, and the result goes back without an extra text
        // that the agent would have to read.
        if (unknown.empty())
            return result;
        std::string note = "Ignored unknown parameters: ";
        // The separator goes before each name except the first, where i is 0. For the names colour
        // and size the note reads "Ignored unknown parameters: colour, size", and the next
        // statement closes the sentence.
        for (std::size_t i = 0; i < unknown.size(); ++i)
            note += (i ? ", " : "") + unknown[i];
        note += ". Check the spelling against this tool's input schema.";
        // push_back throws on a string, a number or an object, so content must be an array first.
        // A value that is not an array is replaced by an empty one, after which the note is its
        // only element.
        if (!result.content.is_array())
            result.content = json::array();
        // The two pairs form one object of type "text", the same shape as any other text item in a
        // result. It is appended, so what the tool itself returned keeps its place at the front
        // and a reader that takes the first item still gets the tool's answer.
        result.content.push_back({ { "type", "text" }, { "text", note } });
        return result;
    }
    // Reached only for a tool name without a schema, since each path inside the block above
    // returns by itself.
    return result;
}

} // namespace MCPToolDefinitions
