/*
 * Finds design files, reads each into a design and composes the SVG for a recipe. loadAll takes
 * the paths from designPaths and passes each file's text to make, which derives the slots,
 * properties and colour rows. composeSVG parses the kept text anew, applies the recipe's colours
 * and puts static artwork and generated waves together in document order. Grain does not enter the
 * SVG; its strength is returned beside it.
 */
#include "backgrounds/DynamicBackgroundDesign.h"

#include "backgrounds/DynamicBackgroundGenerators.h"
#include "backgrounds/DynamicBackgroundParsedDesign.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString svgNamespace = u"http://www.w3.org/2000/svg"_s;

DynamicBackgroundDesign::Slot parseSlot(const XmlElement &element)
{
    DynamicBackgroundDesign::Slot slot;
    slot.id = element.attribute(u"id"_s).value_or(u"Slot"_s);
    slot.generator = element.attribute(u"data-gm-generator"_s).value_or(QString());
    for (const auto &attribute : element.attributes) {
        // The generator's name shares the prefix with the properties but is not one of them.
        if (!attribute.qualifiedName.startsWith("data-gm-"_L1) || attribute.qualifiedName == "data-gm-generator"_L1)
            continue;
        // Dropping the eight characters of the prefix turns “data-gm-height” into “height”. Values
        // that are no number are left out, so they never become properties.
        if (const auto value = DynamicBackgroundParsedDesign::readNumber(attribute.value))
            slot.defaults[attribute.qualifiedName.mid(8)] = *value;
    }
    // Paint stays as text because it is written back into the SVG as it is; the fallbacks give
    // opaque black.
    slot.paint.fill = element.attribute(u"fill"_s).value_or(u"#000000"_s);
    slot.paint.fillOpacity = element.attribute(u"fill-opacity"_s).value_or(u"1"_s);
    slot.paint.opacity = element.attribute(u"opacity"_s).value_or(u"1"_s);
    return slot;
}

// Only white space starts a new word and the other letters are lowered: “SOFT waves” gives “Soft
// Waves”, “deep-sea” gives “Deep-sea”.
QString capitalizedWords(const QString &text)
{
    QString out = text;
    bool startOfWord = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        c = startOfWord ? c.toUpper() : c.toLower();
        startOfWord = false;
    }
    return out;
}

bool isDesignFile(const QFileInfo &info)
{
    return info.suffix().toLower() == "svg"_L1 && info.fileName().toLower().startsWith("dynamic-"_L1);
}

QStringList designFilesIn(const QString &folder)
{
    QStringList out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &info : entries) {
        if (isDesignFile(info))
            out << info.filePath();
    }
    return out;
}

} // namespace

std::variant<DynamicBackgroundDesign, DynamicBackgroundLoadError> DynamicBackgroundDesign::make(
    const QString &source, const QString &id, std::optional<QString> path)
{
    auto result = DynamicBackgroundParsedDesign::parse(source);
    if (auto *error = std::get_if<DynamicBackgroundLoadError>(&result))
        return *error;
    const auto &parsed = *std::get<std::unique_ptr<DynamicBackgroundParsedDesign>>(result);

    DynamicBackgroundDesign design;
    design.id = id;
    design.sourceText = source;
    design.sourcePath = std::move(path);
    for (const XmlElement *element : parsed.slotElements)
        design.generatorSlots.push_back(parseSlot(*element));
    for (const Slot &slot : design.generatorSlots) {
        // The defaults are a sorted map, so a slot's properties come in name order and not in
        // attribute order.
        for (const auto &[name, value] : slot.defaults) {
            PropSpec prop;
            // The recipe stores its overrides under this same key, and slotParameters builds it
            // again to look them up.
            prop.key = slot.id + u'.' + name;
            prop.slot = slot.id;
            prop.name = name;
            prop.defaultValue = value;
            prop.label = slot.id + u' ' + name;
            const auto meta = parsed.propMeta.find(prop.key);
            // Without metadata the property keeps the range 0 to 1 and the step 0.01; metadata
            // that gives only some of the values falls back to the same figures for the rest.
            if (meta != parsed.propMeta.end()) {
                prop.label = meta->second.label.value_or(prop.label);
                prop.range = { meta->second.min.value_or(0), meta->second.max.value_or(1) };
                prop.step = meta->second.step.value_or(0.01);
            }
            // A NaN bound fails this test too and falls back to the unit range.
            if (!(prop.range.lower < prop.range.upper))
                prop.range = {};
            // From here on lower is below upper, which std::clamp in the builder model's setProp
            // needs.
            design.props.push_back(prop);
        }
    }
    design.name = parsed.name.value_or(capitalizedWords(id));
    design.defaultSeed = parsed.seed.value_or(42);
    design.viewBox = parsed.root->attribute(u"viewBox"_s).value_or(u"0 0 2000 1000"_s);
    for (const auto &row : parsed.rows)
        design.colorRows.push_back(row.row);
    return design;
}

QStringList DynamicBackgroundDesign::designPaths(const QString &resourceFolder)
{
    if (resourceFolder.isEmpty() || !QFileInfo(resourceFolder).isDir())
        return {};
    QStringList paths = designFilesIn(resourceFolder);
    // The places are tried in turn and the first with a design file wins: the folder itself, then
    // the assets folder, then a walk through the whole tree. Results are not merged.
    if (paths.isEmpty())
        paths = designFilesIn(resourceFolder + "/Assets/Dynamic Backgrounds"_L1);
    if (paths.isEmpty()) {
        QDirIterator walk(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QFileInfo info(walk.next());
            if (isDesignFile(info))
                paths << info.filePath();
        }
    }
    // Sorting by file name alone gives a steady order whatever folder a file lies in. Files of the
    // same name in different folders are all kept.
    std::sort(paths.begin(), paths.end(),
        [](const QString &a, const QString &b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    return paths;
}

std::vector<DynamicBackgroundDesign> DynamicBackgroundDesign::loadAll(const QString &resourceFolder)
{
    std::vector<DynamicBackgroundDesign> designs;
    for (const QString &path : designPaths(resourceFolder)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        const QString base = QFileInfo(path).completeBaseName();
        // “dynamic-aurora.svg” gets the id “aurora”. The prefix is matched in any case, and the
        // rest keeps its own.
        const QString id = base.toLower().startsWith("dynamic-"_L1) ? base.mid(8) : base;
        auto design = make(source, id, path);
        if (auto *loaded = std::get_if<DynamicBackgroundDesign>(&design))
            designs.push_back(std::move(*loaded));
    }
    return designs;
}

const DynamicBackgroundDesign::PropSpec *DynamicBackgroundDesign::prop(const QString &key) const
{
    const auto found = std::find_if(props.begin(), props.end(), [&](const PropSpec &p) { return p.key == key; });
    // The pointer leads into `props`, so it is valid only while the design lives and that vector
    // is unchanged.
    return found == props.end() ? nullptr : &*found;
}

std::variant<DynamicBackgroundDesign::Composition, DynamicBackgroundLoadError> DynamicBackgroundDesign::composeSVG(
    const DynamicBackgroundRecipe &recipe, double width, double height) const
{
    // The colours are applied to the parsed tree itself, so each call needs a fresh one; this also
    // lets the method be const.
    auto result = DynamicBackgroundParsedDesign::parse(sourceText);
    if (auto *error = std::get_if<DynamicBackgroundLoadError>(&result))
        return *error;
    auto &parsed = *std::get<std::unique_ptr<DynamicBackgroundParsedDesign>>(result);
    parsed.applyColors(recipe);

    // Callers pass whole sizes of at least one pixel; anything that is no number at all
    // becomes one pixel rather than an undefined integer.
    const auto whole = [](double v) { return std::isfinite(v) ? std::llround(std::clamp(v, -1e9, 1e9)) : 1LL; };
    const qint64 W = whole(width);
    const qint64 H = whole(height);
    // The defs are serialized after applyColors, so that they carry any recipe colours applied to
    // them.
    QString defs;
    for (const XmlElement *element : parsed.root->childElements(u"defs"_s))
        defs += element->serialized();
    // “slice” scales the artwork until it covers the image and crops the rest. A 2000 × 1000
    // viewBox in 3870 × 2796 is scaled by 2.796 to a width of 5592, losing 861 pixels on the left
    // and right.
    const QString wrapperAttributes = u"viewBox=\""_s + viewBox
        + u"\" preserveAspectRatio=\"xMidYMid slice\" width=\""_s + QString::number(W) + u"\" height=\""_s
        + QString::number(H) + u'"';

    Composition composition;
    QString output;
    QString run;
    // Neighbouring static elements are gathered into one run and wrapped together, because they
    // use the design's viewBox while waves are drawn in output pixels. A path, a wave slot and a
    // path thus become wrapper, waves, wrapper.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        output += u"<svg xmlns=\""_s + svgNamespace + u"\" "_s + wrapperAttributes + u'>' + defs + run + u"</svg>"_s;
        run.clear();
    };
    for (const XmlElement *child : parsed.root->childElements()) {
        // The defs already go into each wrapper.
        if (child->name() == "defs"_L1 || child->name() == "metadata"_L1)
            continue;
        const auto generator = child->attribute(u"data-gm-generator"_s);
        if (!generator) {
            run += child->serialized();
            continue;
        }
        // Artwork collected so far must be written before the slot's output, or it would be
        // painted over the waves it lies beneath.
        flush();
        // The fallback id must be the same as in parseSlot, or a slot without an id would not be
        // found.
        const QString slotID = child->attribute(u"id"_s).value_or(u"Slot"_s);
        const auto slot
            = std::find_if(generatorSlots.begin(), generatorSlots.end(), [&](const Slot &s) { return s.id == slotID; });
        if (slot == generatorSlots.end())
            continue;
        const auto parameters = DynamicBackgroundGenerators::slotParameters(*slot, recipe);
        // With several grain slots the last one's amount counts. A generator of another name adds
        // nothing to the image.
        if (*generator == "grain"_L1) {
            composition.grainAmount = DynamicBackgroundGenerators::grainAmount(parameters);
        } else if (*generator == "waves"_L1) {
            // The slot's id goes into both the seed and the element id, so slots with different
            // ids get their own filter names.
            output += DynamicBackgroundGenerators::waves(parameters,
                DynamicBackgroundGenerators::slotSeed(slot->id, recipe.seed), u"gm-"_s + slot->id, slot->paint,
                static_cast<double>(W), static_cast<double>(H));
        }
    }
    // Artwork after the last slot is still waiting in the run.
    flush();
    // One unit of the outer viewBox is one pixel, which the wave coordinates rely on.
    composition.svg = u"<svg xmlns=\""_s + svgNamespace + u"\" width=\""_s + QString::number(W) + u"\" height=\""_s
        + QString::number(H) + u"\" viewBox=\"0 0 "_s + QString::number(W) + u' ' + QString::number(H) + u"\">"_s
        + output + u"</svg>"_s;
    return composition;
}
