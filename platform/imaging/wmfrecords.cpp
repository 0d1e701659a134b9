// The metafile record walk and the copy of the records that libwmf is given.
//
// libwmf 0.2.12 refuses files that Windows plays, where the file is right and libwmf is not:
// - an EXTTEXTOUT record whose options hold flags other than ETO_OPAQUE and ETO_CLIPPED: libwmf then reads a
//   clipping rectangle that is not there, finds the record too short and stops the whole file;
// - more objects (pens, brushes, fonts, pattern brushes, palettes, regions) alive at once, or an object index
//   higher, than the header's object count: libwmf stops where Windows only fails that one object;
// - a record larger than the header's largest record, which Windows never reads;
// - a RESTOREDC with nothing saved, and more than 1024 nested SAVEDCs;
// - a DELETEOBJECT of an object still selected: Windows refuses it, libwmf frees the place, and the next object
//   made there is then read as the selected one (a font read as a brush), which can crash the drawing;
// - a CREATEREGION whose scans libwmf cannot read (an odd count, opening and closing counts that differ, scans
//   past the record's end): Windows fails that region only, libwmf stops. The record becomes, at the same size,
//   a CREATEPENINDIRECT of a null pen in the same place of the object table, and the records that use that region
//   (selecting it, filling, framing, inverting or painting it) are skipped; a region Windows could not read is
//   empty, so they draw nothing there either.
// The copy fixes the header's counts and rewrites those records so that libwmf plays the rest as Windows does.
#include "wmfrecords.h"

#include "sentences.h"

#include <QtEndian>

#include <algorithm>
#include <string>

namespace imaging::detail {
namespace {

constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
constexpr uint32_t kPlaceableKey = 0x9ac6cdd7;

constexpr int kSetMapMode = 0x0103;
constexpr int kSetWindowExt = 0x020c;
constexpr int kExtTextOut = 0x0a32;
constexpr int kSaveDc = 0x001e;
constexpr int kRestoreDc = 0x0127;
constexpr int kSelectObject = 0x012d;
constexpr int kDeleteObject = 0x01f0;
constexpr int kSelectPalette = 0x0234;
constexpr int kSelectClipRegion = 0x012c;
constexpr int kCreateRegion = 0x06ff;
constexpr int kCreatePen = 0x02fa;
constexpr int kNullPen = 5; // PS_NULL
// A function number no version of Windows defines: libwmf skips such a record, and so the record is removed
// without moving the ones after it.
constexpr int kSkipped = 0x00ff;
// libwmf's limit on nested SAVEDCs, less a margin.
constexpr int kMostSavedDcs = 1000;
// ETO_OPAQUE and ETO_CLIPPED: the only options that put a rectangle in the record.
constexpr int kRectangleOptions = 0x0002 | 0x0004;

// Records that draw; the window the metafile sets before the first of them is the one it is drawn through.
bool IsDrawing(int function) {
    switch (function) {
    case 0x0213: // LINETO
    case 0x0817: // ARC
    case 0x0830: // CHORD
    case 0x0418: // ELLIPSE
    case 0x081a: // PIE
    case 0x0324: // POLYGON
    case 0x0325: // POLYLINE
    case 0x0538: // POLYPOLYGON
    case 0x041b: // RECTANGLE
    case 0x061c: // ROUNDRECT
    case 0x041f: // SETPIXEL
    case 0x0521: // TEXTOUT
    case 0x0a32: // EXTTEXTOUT
    case 0x0922: // BITBLT
    case 0x0940: // DIBBITBLT
    case 0x0b23: // STRETCHBLT
    case 0x0b41: // DIBSTRETCHBLT
    case 0x0f43: // STRETCHDIB
    case 0x0d33: // SETDIBTODEV
    case 0x061d: // PATBLT
    case 0x0228: // FILLREGION
    case 0x0429: // FRAMEREGION
    case 0x012a: // INVERTREGION
    case 0x012b: // PAINTREGION
    case 0x0419: // FLOODFILL
    case 0x0548: // EXTFLOODFILL
        return true;
    default:
        return false;
    }
}

// The kinds of object a drawing state holds, and the others; 0 for records that create none.
enum ObjectKind { kNoObject = 0, kPen, kBrush, kFont, kOtherObject, kUnreadRegion };

// Records that take a place in the object table, as libwmf counts them, and what they make.
ObjectKind CreatesObject(int function) {
    switch (function) {
    case 0x02fa: // CREATEPENINDIRECT
        return kPen;
    case 0x02fc: // CREATEBRUSHINDIRECT
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x01f9: // CREATEPATTERNBRUSH
        return kBrush;
    case 0x02fb: // CREATEFONTINDIRECT
        return kFont;
    case 0x00f7: // CREATEPALETTE
    case 0x06ff: // CREATEREGION
        return kOtherObject;
    default:
        return kNoObject;
    }
}

// The pen, brush and font a drawing state has selected, as places in the object table (-1: none).
struct Selection {
    qint64 of[4] = {-1, -1, -1, -1};
    bool holds(qint64 slot) const { return of[kPen] == slot || of[kBrush] == slot || of[kFont] == slot; }
};

uint16_t Word(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Whether libwmf 0.2.12 reads the scans of a CREATEREGION whose `params` words start at byte `at`, as it walks
// them: the scan count is word 5, the first scan starts at word 11, each scan is its count of coordinates, its top
// and bottom, the coordinates and the count again.
bool RegionReadable(const QByteArray& b, qint64 at, qint64 params) {
    if (params < 6)
        return false;
    const int scans = Word(b, at + 10);
    qint64 end = 10;
    for (int scan = 0; scan < scans; ++scan) {
        const qint64 start = end + 1;
        if (start >= params)
            return false;
        const int count = Word(b, at + 2 * start);
        if (count & 1)
            return false;
        end = start + count + 3;
        if (end >= params || Word(b, at + 2 * end) != count)
            return false;
    }
    return true;
}

// Records that use a region object by its place in the table, in their first parameter.
bool UsesRegion(int function) {
    switch (function) {
    case kSelectClipRegion:
    case kSelectObject:
    case 0x0228: // FILLREGION
    case 0x0429: // FRAMEREGION
    case 0x012a: // INVERTREGION
    case 0x012b: // PAINTREGION
        return true;
    default:
        return false;
    }
}

void PutWord(QByteArray& b, qint64 at, uint16_t v) {
    qToLittleEndian<quint16>(v, b.data() + at);
}

} // namespace

QString RecordName(int function) {
    static const struct {
        int function;
        const char* name;
    } names[] = {
        {0x0000, "EOF"},
        {0x001e, "SAVEDC"},
        {0x0035, "REALIZEPALETTE"},
        {0x00f7, "CREATEPALETTE"},
        {0x0102, "SETBKMODE"},
        {0x0103, "SETMAPMODE"},
        {0x0104, "SETROP2"},
        {0x0105, "SETRELABS"},
        {0x0106, "SETPOLYFILLMODE"},
        {0x0107, "SETSTRETCHBLTMODE"},
        {0x0108, "SETTEXTCHAREXTRA"},
        {0x0127, "RESTOREDC"},
        {0x012a, "INVERTREGION"},
        {0x012b, "PAINTREGION"},
        {0x012c, "SELECTCLIPREGION"},
        {0x012d, "SELECTOBJECT"},
        {0x012e, "SETTEXTALIGN"},
        {0x0142, "DIBCREATEPATTERNBRUSH"},
        {0x01f0, "DELETEOBJECT"},
        {0x01f9, "CREATEPATTERNBRUSH"},
        {0x0201, "SETBKCOLOR"},
        {0x0209, "SETTEXTCOLOR"},
        {0x020a, "SETTEXTJUSTIFICATION"},
        {0x020b, "SETWINDOWORG"},
        {0x020c, "SETWINDOWEXT"},
        {0x020d, "SETVIEWPORTORG"},
        {0x020e, "SETVIEWPORTEXT"},
        {0x020f, "OFFSETWINDOWORG"},
        {0x0211, "OFFSETVIEWPORTORG"},
        {0x0213, "LINETO"},
        {0x0214, "MOVETO"},
        {0x0220, "OFFSETCLIPRGN"},
        {0x0228, "FILLREGION"},
        {0x0231, "SETMAPPERFLAGS"},
        {0x0234, "SELECTPALETTE"},
        {0x02fa, "CREATEPENINDIRECT"},
        {0x02fb, "CREATEFONTINDIRECT"},
        {0x02fc, "CREATEBRUSHINDIRECT"},
        {0x0324, "POLYGON"},
        {0x0325, "POLYLINE"},
        {0x0400, "SCALEWINDOWEXT"},
        {0x0412, "SCALEVIEWPORTEXT"},
        {0x0415, "EXCLUDECLIPRECT"},
        {0x0416, "INTERSECTCLIPRECT"},
        {0x0418, "ELLIPSE"},
        {0x0419, "FLOODFILL"},
        {0x041b, "RECTANGLE"},
        {0x041f, "SETPIXEL"},
        {0x0429, "FRAMEREGION"},
        {0x0521, "TEXTOUT"},
        {0x0538, "POLYPOLYGON"},
        {0x0548, "EXTFLOODFILL"},
        {0x061c, "ROUNDRECT"},
        {0x061d, "PATBLT"},
        {0x0626, "ESCAPE"},
        {0x06ff, "CREATEREGION"},
        {0x0817, "ARC"},
        {0x081a, "PIE"},
        {0x0830, "CHORD"},
        {0x0922, "BITBLT"},
        {0x0940, "DIBBITBLT"},
        {0x0a32, "EXTTEXTOUT"},
        {0x0b23, "STRETCHBLT"},
        {0x0b41, "DIBSTRETCHBLT"},
        {0x0d33, "SETDIBTODEV"},
        {0x0f43, "STRETCHDIB"},
    };
    for (const auto& n : names)
        if (n.function == function)
            return QString::fromLatin1(n.name);
    return QStringLiteral("0x%1").arg(function, 4, 16, QLatin1Char('0'));
}

QString RecordAt(const CheckedMetafile& metafile, qint64 position) {
    const auto& r = metafile.records;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (position >= r[i].offset && position < r[i].offset + 2 * r[i].words)
            return QString::fromStdString(texts::Fill(
                sentences::kRecordOfKind, {std::to_string(i + 1), RecordName(r[i].function).toStdString()}));
    return {};
}

Failure CheckMetafile(const QByteArray& file, CheckedMetafile* out) {
    const qint64 length = file.size();
    if (length > kMaxFileBytes)
        return Failure{FailureKind::TooLarge, texts::Fill(sentences::kFileTooLarge, {std::to_string(length >> 20)})};
    MetafileLayout& layout = out->layout;
    layout = MetafileLayout();
    out->records.clear();
    out->workarounds.clear();
    qint64 p = 0;
    if (length >= 4 && qFromLittleEndian<quint32>(file.constData()) == kPlaceableKey) {
        if (length < 22)
            return DamagedFile(UI_TEXT("failures", "its metafile header is cut short"));
        layout.placeable = true;
        layout.left = int16_t(Word(file, 6));
        layout.top = int16_t(Word(file, 8));
        layout.right = int16_t(Word(file, 10));
        layout.bottom = int16_t(Word(file, 12));
        layout.unitsPerInch = Word(file, 14);
        p = 22;
    }
    if (p + 18 > length)
        return DamagedFile(UI_TEXT("failures", "its metafile header is cut short"));
    const qint64 header = p;
    if (Word(file, header + 2) != 9)
        return DamagedFile(UI_TEXT("failures", "its metafile header is not valid"));
    const qint64 declaredObjects = Word(file, header + 10);
    const qint64 declaredLargest = qFromLittleEndian<quint32>(file.constData() + header + 12);
    p += 18;

    QByteArray& copy = out->playable;
    copy = file;
    bool drawn = false;
    qint64 largest = 0;
    // The object table as libwmf fills it: each new object takes the lowest free place. libwmf keeps pointers to
    // the selected objects in its drawing states; an object deleted while a state holds it would be overwritten
    // by the next object made in its place, so such a delete is skipped, as Windows refuses it.
    std::vector<ObjectKind> used;
    qint64 neededObjects = 0;
    Selection current;
    std::vector<Selection> savedStates;
    bool deletesSkipped = false;
    int saved = 0, droppedSaves = 0;
    bool optionsCleared = false, dcFixed = false, regionsReplaced = false;
    auto note = [&](const QString& text) {
        if (!out->workarounds.contains(text))
            out->workarounds << text;
    };
    while (true) {
        if (p + 6 > length)
            return DamagedFile(UI_TEXT("failures", "it ends before its last record"));
        const qint64 words = qFromLittleEndian<quint32>(file.constData() + p);
        const int function = Word(file, p + 4);
        if (words < 3)
            return DamagedFile(
                texts::Fill(sentences::kRecordOfImpossibleSize, {std::to_string(out->records.size() + 1)}));
        if (p + words * 2 > length)
            return DamagedFile(UI_TEXT("failures", "it ends before its last record"));
        out->records.push_back(MetafileRecord{p, words, function});
        if (function == 0 && words == 3)
            break;
        largest = std::max(largest, words);
        const qint64 params = words - 3;
        const qint64 at = p + 6;
        auto skip = [&] { PutWord(copy, p + 4, kSkipped); };

        if (!drawn && function == kSetWindowExt)
            layout.windowExtent = true;
        if (function == kSetMapMode && params >= 1 && layout.mapMode == 0)
            layout.mapMode = Word(file, at);
        drawn = drawn || IsDrawing(function);

        if (ObjectKind kind = CreatesObject(function)) {
            // A null pen fills the region's place, and at the same size: 5 words of pen, the rest zeros.
            if (function == kCreateRegion && params >= 5 && !RegionReadable(file, at, params)) {
                kind = kUnreadRegion;
                PutWord(copy, p + 4, kCreatePen);
                copy.replace(at, params * 2, QByteArray(params * 2, '\0'));
                PutWord(copy, at, kNullPen);
                regionsReplaced = true;
            }
            const auto free = std::find(used.begin(), used.end(), kNoObject);
            const qint64 slot = free - used.begin();
            if (free == used.end())
                used.push_back(kind);
            else
                *free = kind;
            neededObjects = std::max(neededObjects, slot + 1);
        } else if ((function == kDeleteObject || function == kSelectPalette || UsesRegion(function)) && params >= 1) {
            const qint64 index = Word(file, at);
            neededObjects = std::max(neededObjects, index + 1);
            const ObjectKind kind = index < qint64(used.size()) ? used[std::size_t(index)] : kNoObject;
            if (kind == kUnreadRegion && function != kDeleteObject) {
                skip();
            } else if (function == kSelectObject && kind >= kPen && kind <= kFont) {
                current.of[kind] = index;
            } else if (function == kDeleteObject && kind != kNoObject) {
                const bool held =
                    current.holds(index) || std::any_of(savedStates.begin(), savedStates.end(),
                                                        [&](const Selection& state) { return state.holds(index); });
                if (held) {
                    skip();
                    deletesSkipped = true;
                } else {
                    used[std::size_t(index)] = kNoObject;
                }
            }
        } else if (function == kExtTextOut && params >= 4) {
            const int options = Word(file, at + 6);
            if ((options & ~kRectangleOptions) != 0) {
                PutWord(copy, at + 6, uint16_t(options & kRectangleOptions));
                optionsCleared = true;
            }
        } else if (function == kSaveDc) {
            if (saved >= kMostSavedDcs) {
                skip();
                ++droppedSaves;
                dcFixed = true;
            } else {
                ++saved;
                savedStates.push_back(current);
            }
        } else if (function == kRestoreDc) {
            if (droppedSaves > 0) {
                skip();
                --droppedSaves;
            } else if (saved == 0) {
                skip();
                dcFixed = true;
            } else {
                --saved;
                current = savedStates.back();
                savedStates.pop_back();
            }
        }
        p += words * 2;
    }
    if (optionsCleared)
        note(QStringLiteral("text options that carry no rectangle cleared"));
    if (dcFixed)
        note(QStringLiteral("saved states beyond what libwmf holds skipped"));
    if (deletesSkipped)
        note(QStringLiteral("deletes of selected objects skipped"));
    if (regionsReplaced)
        note(QStringLiteral("regions libwmf cannot read replaced by null pens"));
    // libwmf allocates the object table and the largest record from the header; Windows counts on neither.
    if (neededObjects > declaredObjects) {
        PutWord(copy, header + 10, uint16_t(std::min<qint64>(neededObjects, 0xffff)));
        note(QStringLiteral("object table raised to %1").arg(neededObjects));
    }
    if (largest - 3 > declaredLargest || declaredLargest > largest) {
        qToLittleEndian<quint32>(quint32(largest), copy.data() + header + 12);
        if (largest - 3 > declaredLargest)
            note(QStringLiteral("largest record raised to %1 words").arg(largest));
    }
    return {};
}

} // namespace imaging::detail
