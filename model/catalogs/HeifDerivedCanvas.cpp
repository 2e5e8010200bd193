/*
 * Finds how large a canvas the grid and overlay items of a HEIF file declare, without decoding a
 * picture. The 'meta' payload is loaded and split into boxes; 'iinf' tells which items are
 * derived, 'iloc' where their data lies, and the first bytes of that data hold the size. A stage
 * that meets malformed data returns none, which ends the whole read, while a readable file without
 * such items gives 0 by 0. The device's position is moved along the way.
 */
#include "model/catalogs/HeifDerivedCanvas.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <limits>
#include <vector>

namespace {

// Packs the letters in file order, so the result compares directly with a big-endian 32-bit read.
// The uchar casts stop a negative char from spreading its sign bits.
constexpr quint32 fourCC(const char (&text)[5])
{
    return quint32(uchar(text[0])) << 24 | quint32(uchar(text[1])) << 16 | quint32(uchar(text[2])) << 8
        | quint32(uchar(text[3]));
}

// Big-endian fields of a box payload; any read past the end spoils the cursor.
class Cursor
{
public:
    explicit Cursor(QByteArrayView data)
        : m_data(data)
    {
    }

    quint64 read(int bytes)
    {
        // Once a read has failed, all later ones return 0, so callers can read several fields and
        // test ok() once. Reading 0 bytes succeeds with 0, which itemLocations relies on for
        // fields of no width.
        if (bytes < 0 || bytes > 8 || !has(bytes)) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | uchar(m_data[m_at++]);
        return value;
    }
    quint32 u8() { return quint32(read(1)); }
    quint32 u16() { return quint32(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    QByteArrayView rest() const { return m_ok ? m_data.sliced(m_at) : QByteArrayView(); }
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    // Compares with what is left instead of adding to the position, so the sum cannot overflow.
    bool has(qsizetype count) const { return m_ok && count <= m_data.size() - m_at; }

    QByteArrayView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The payload is a view into the bytes given to childBoxes, which must outlive it.
struct Box {
    quint32 type = 0;
    QByteArrayView payload;
};

// The boxes that fill `data` end to end; none when one of them overruns it.
std::optional<std::vector<Box>> childBoxes(QByteArrayView data)
{
    std::vector<Box> boxes;
    while (!data.isEmpty()) {
        Cursor cursor(data);
        quint64 size = cursor.u32();
        const quint32 type = cursor.u32();
        qsizetype header = 8;
        // A size of 1 means that a 64-bit size follows the type; 0 means that the box runs to the
        // end of the data.
        if (size == 1) {
            size = cursor.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(data.size());
        }
        // The size counts the header too. The lower bound makes each pass advance and the upper
        // one keeps the slices in range: a size of 24 leaves a payload of 16.
        if (!cursor.ok() || size < quint64(header) || size > quint64(data.size()))
            return std::nullopt;
        boxes.push_back({ type, data.sliced(header, qsizetype(size) - header) });
        data = data.sliced(qsizetype(size));
    }
    return boxes;
}

// The payload of the top-level 'meta' box, read through the device.
std::optional<QByteArray> metaPayload(QIODevice &device)
{
    qint64 at = 0;
    const qint64 end = device.size();
    // Goes from header to header by seeking, so the picture data is not loaded. Fewer than 8 bytes
    // at the end are ignored.
    while (at + 8 <= end) {
        if (!device.seek(at))
            return std::nullopt;
        // Enough for the longer header. Near the end fewer bytes may arrive, which spoils the
        // cursor only if a field really needs them.
        const QByteArray head = device.read(16);
        Cursor cursor(head);
        quint64 size = cursor.u32();
        const quint32 type = cursor.u32();
        qint64 header = 8;
        if (size == 1) {
            size = cursor.read(8);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at);
        }
        if (!cursor.ok() || size < quint64(header) || size > quint64(end - at))
            return std::nullopt;
        if (type == fourCC("meta")) {
            if (!device.seek(at + header))
                return std::nullopt;
            QByteArray payload = device.read(qint64(size) - header);
            if (payload.size() != qint64(size) - header)
                return std::nullopt;
            return payload;
        }
        at += qint64(size);
    }
    return std::nullopt;
}

struct Extent {
    quint64 offset = 0;
    quint64 length = 0;
};

struct Location {
    int constructionMethod = 0;
    std::vector<Extent> extents;
};

// Item identifiers of the derived-picture types, from 'iinf'.
std::optional<QHash<quint32, quint32>> derivedItems(QByteArrayView iinf)
{
    Cursor cursor(iinf);
    const quint32 version = cursor.u8();
    cursor.read(3);
    // Skips the entry count, 16 bits wide in version 0 and 32 after; the boxes themselves are
    // walked to the end instead.
    cursor.read(version == 0 ? 2 : 4);
    const auto entries = childBoxes(cursor.rest());
    // A spoiled cursor hands on an empty view, which childBoxes accepts as a list of no boxes, so
    // ok() has to be tested as well.
    if (!cursor.ok() || !entries)
        return std::nullopt;
    QHash<quint32, quint32> items;
    for (const Box &entry : *entries) {
        if (entry.type != fourCC("infe"))
            continue;
        Cursor infe(entry.payload);
        const quint32 infeVersion = infe.u8();
        infe.read(3);
        // Versions 0 and 1 name no item type.
        if (infeVersion < 2)
            continue;
        const quint32 id = infeVersion == 2 ? infe.u16() : infe.u32();
        infe.u16();
        const quint32 type = infe.u32();
        if (!infe.ok())
            return std::nullopt;
        if (type == fourCC("grid") || type == fourCC("iovl"))
            items.insert(id, type);
    }
    return items;
}

std::optional<QHash<quint32, Location>> itemLocations(QByteArrayView iloc)
{
    Cursor cursor(iloc);
    const quint32 version = cursor.u8();
    cursor.read(3);
    // Each half byte is the width in bytes of a later field: 0x44 means 4-byte offsets and 4-byte
    // lengths, and 0 means that the field is absent and reads as 0.
    const quint32 sizes = cursor.u8();
    const quint32 moreSizes = cursor.u8();
    const int offsetSize = int(sizes >> 4);
    const int lengthSize = int(sizes & 15);
    const int baseOffsetSize = int(moreSizes >> 4);
    const int indexSize = version == 1 || version == 2 ? int(moreSizes & 15) : 0;
    const quint32 count = version < 2 ? cursor.u16() : cursor.u32();
    if (!cursor.ok() || version > 2)
        return std::nullopt;
    QHash<quint32, Location> locations;
    // Testing ok() in both loops ends them at the first read past the data, whatever the counts
    // claim.
    for (quint32 i = 0; i < count && cursor.ok(); ++i) {
        const quint32 id = version < 2 ? cursor.u16() : cursor.u32();
        Location location;
        if (version == 1 || version == 2)
            location.constructionMethod = int(cursor.u16() & 15);
        cursor.u16();
        const quint64 baseOffset = cursor.read(baseOffsetSize);
        const quint32 extents = cursor.u16();
        for (quint32 e = 0; e < extents && cursor.ok(); ++e) {
            cursor.read(indexSize);
            const quint64 offset = cursor.read(offsetSize);
            const quint64 length = cursor.read(lengthSize);
            // Tested before the addition, which would otherwise wrap round to a small offset.
            if (offset > std::numeric_limits<quint64>::max() - baseOffset)
                return std::nullopt;
            location.extents.push_back({ baseOffset + offset, length });
        }
        // Should an id occur twice, the later entry replaces the earlier.
        locations.insert(id, std::move(location));
    }
    if (!cursor.ok())
        return std::nullopt;
    return locations;
}

// The first bytes of an item's data: enough for a grid's or an overlay's header.
std::optional<QByteArray> itemHead(const Location &location, QByteArrayView idat, QIODevice &device)
{
    // The longest header is an overlay's with 32-bit fields: 2 bytes of version and flags, 8 of
    // colour and 8 of size make 18.
    constexpr qint64 wanted = 32;
    QByteArray head;
    for (const Extent &extent : location.extents) {
        if (head.size() >= wanted)
            break;
        // A length of 0 means up to the end of the source, so as much as is still wanted is taken.
        // The minimum is found in 64 bits unsigned, before the cast, so a huge length cannot turn
        // negative.
        const qint64 take = extent.length == 0
            ? wanted - head.size()
            : qint64(std::min<quint64>(extent.length, quint64(wanted - head.size())));
        // Method 0 counts offsets from the start of the file, method 1 from the start of 'idat';
        // any other is refused. A short read is left for declaredCanvas, whose cursor then fails.
        if (location.constructionMethod == 0) {
            if (extent.offset >= quint64(device.size()) || !device.seek(qint64(extent.offset)))
                return std::nullopt;
            head += device.read(take);
        } else if (location.constructionMethod == 1) {
            if (extent.offset >= quint64(idat.size()))
                return std::nullopt;
            head += idat.sliced(qsizetype(extent.offset))
                        .first(std::min<qsizetype>(take, idat.size() - qsizetype(extent.offset)));
        } else {
            return std::nullopt;
        }
    }
    return head;
}

// The canvas an item's data declares: output width and height, 16 or 32 bits each.
std::optional<QSize> declaredCanvas(quint32 type, const QByteArray &data)
{
    Cursor cursor(data);
    const quint32 version = cursor.u8();
    const quint32 flags = cursor.u8();
    if (type == fourCC("grid"))
        cursor.u16(); // rows and columns, less one
    else
        cursor.read(8); // the fill colour's four values
    const int fieldSize = (flags & 1) ? 4 : 2;
    const quint64 width = cursor.read(fieldSize);
    const quint64 height = cursor.read(fieldSize);
    if (!cursor.ok() || version != 0)
        return std::nullopt;
    // QSize holds int, so a 32-bit field of 4294967295 becomes 2147483647 instead of a negative
    // number.
    const auto clamped = [](quint64 v) { return int(std::min<quint64>(v, quint64(std::numeric_limits<int>::max()))); };
    return QSize(clamped(width), clamped(height));
}

} // namespace

std::optional<QSize> heifDerivedCanvas(QIODevice &device)
{
    const auto meta = metaPayload(device);
    if (!meta || meta->size() < 4)
        return std::nullopt;
    // The first 4 bytes are the version and flags of 'meta'; its child boxes start after them. The
    // views taken below point into this payload.
    const auto boxes = childBoxes(QByteArrayView(*meta).sliced(4));
    if (!boxes)
        return std::nullopt;
    QByteArrayView iinf;
    QByteArrayView iloc;
    QByteArrayView idat;
    for (const Box &box : *boxes) {
        if (box.type == fourCC("iinf"))
            iinf = box.payload;
        else if (box.type == fourCC("iloc"))
            iloc = box.payload;
        else if (box.type == fourCC("idat"))
            idat = box.payload;
    }
    // Without an 'iinf' box the view is empty, its first read fails and the result is none.
    const auto items = derivedItems(iinf);
    if (!items)
        return std::nullopt;
    // Decided before 'iloc' is parsed, so a file without derived items needs no usable one.
    if (items->isEmpty())
        return QSize(0, 0);
    const auto locations = itemLocations(iloc);
    if (!locations)
        return std::nullopt;
    QSize largest(0, 0);
    for (auto item = items->cbegin(); item != items->cend(); ++item) {
        const auto location = locations->constFind(item.key());
        if (location == locations->cend())
            return std::nullopt;
        const auto head = itemHead(*location, idat, device);
        const auto canvas = head ? declaredCanvas(item.value(), *head) : std::nullopt;
        if (!canvas)
            return std::nullopt;
        // Width and height grow separately: 4000 by 3000 and 3000 by 4000 give 4000 by 4000.
        largest = largest.expandedTo(*canvas);
    }
    return largest;
}
