// The metafile record checker on crafted records, without libwmf: what it refuses and why, and the copy it makes
// for libwmf where libwmf would refuse a file Windows plays.
#include "wmfmaker.h"
#include "wmfrecords.h"

#include <QtTest>

using imaging::detail::CheckedMetafile;
using imaging::detail::CheckMetafile;
using imaging::detail::RecordAt;
using namespace wmfmaker;

namespace {

// Builds small metafiles with wmfmaker, hands them to CheckMetafile and compares both its verdict
// and the bytes of the copy it returns. Damaged input must give a failure with a fitting sentence.
// Readable input must give FailureKind::None, a playable copy, the records with their offsets and,
// for most repairs, a note in workarounds. Repairs are made in place at unchanged length, so an
// offset from checked.records reads the input and the copy alike, and the tests rely on that to
// compare single records.
const QByteArray kLine = Record(0x0213, Words({10, 10})); // LINETO

// The placeable header takes 22 bytes and the standard header starts behind it, with its count of
// objects at byte 10. A file without the placeable header would be read at the wrong place, here
// and in HeaderLargest.
int HeaderObjects(const QByteArray& file) {
    return qFromLittleEndian<quint16>(file.constData() + 22 + 10);
}
// The value counts 16-bit words, not bytes. It is stored in 32 bits, and the cast holds for values
// up to 0x7fffffff, the largest one used here.
int HeaderLargest(const QByteArray& file) {
    return int(qFromLittleEndian<quint32>(file.constData() + 22 + 12));
}
// A record opens with its 32-bit size, so the function follows at byte 4. The offset counts from
// the start of the file, both headers included, as the offsets in checked.records do.
int FunctionAt(const QByteArray& file, qint64 offset) {
    return qFromLittleEndian<quint16>(file.constData() + offset + 4);
}

} // namespace

class WmfRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test: it fills the table for the slot of
    // the same name, which then runs once per row.
    void damageIsRefused_data();
    void damageIsRefused();
    void validFileIsHandedOverUnchanged();
    void objectTableFollowsTheRecords_data();
    void objectTableFollowsTheRecords();
    void deletingASelectedObjectIsSkipped();
    void largestRecordFollowsTheRecords_data();
    void largestRecordFollowsTheRecords();
    void textOptionsWithoutARectangleAreCleared();
    void unbalancedSavedStatesAreSkipped();
    void unreadableRegionsBecomeNullPens_data();
    void unreadableRegionsBecomeNullPens();
    void recordsAreNamedByPlace();
    void layoutBeforeTheFirstDrawing();
};

// The damaged files come from one good file of 56 bytes: 22 for the placeable header, 18 for the
// standard one, 10 for the LINETO and 6 for the closing record. The first record therefore starts
// at byte 40, the 22 + 18 used below.
void WmfRecordsTest::damageIsRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    const QByteArray good = Placeable(1000, 1000, 1000, {kLine});
    QTest::newRow("no closing record") << good.left(good.size() - 6) << "ends before its last record";
    // Leaves 4 bytes of the LINETO: its size can still be read, its function cannot.
    QTest::newRow("cut inside a record") << good.left(22 + 18 + 4) << "ends before its last record";
    QByteArray tooLong = good;
    // 5000 words are 10000 bytes, in a file of 56. Writing through data() detaches the copy, so
    // good keeps its bytes for the rows that follow.
    qToLittleEndian<quint32>(5000, tooLong.data() + 22 + 18);
    QTest::newRow("record past the end") << tooLong << "ends before its last record";
    QByteArray tiny = good;
    // Size and function alone take 3 words, so no record can be shorter than that.
    qToLittleEndian<quint32>(2, tiny.data() + 22 + 18);
    QTest::newRow("record of 2 words") << tiny << "record 1 has an impossible size";
    QByteArray header = good;
    // The standard header states its own size in words, which is 9 for its 18 bytes.
    qToLittleEndian<quint16>(7, header.data() + 22 + 2);
    QTest::newRow("header of 7 words") << header << "header is not valid";
    QTest::newRow("placeable header cut") << good.left(20) << "header is cut short";
    // 30 bytes hold the whole placeable header but just 8 of the 18 bytes of the standard one.
    QTest::newRow("standard header cut") << good.left(30) << "header is cut short";
}

void WmfRecordsTest::damageIsRefused() {
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    CheckedMetafile checked;
    const Failure refused = CheckMetafile(file, &checked);
    const QString error = QString::fromStdString(refused.sentence);
    QCOMPARE(refused.kind, FailureKind::Damaged);
    // Looks for a part of the sentence, so its wording may change around the reason; on a mismatch
    // the whole sentence is printed.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void WmfRecordsTest::validFileIsHandedOverUnchanged() {
    // Placeable works out the header itself: one object, the font, and the true largest record, so
    // there is nothing to repair. The second text has option 4 and with it the rectangle that
    // option calls for.
    const QByteArray file = Placeable(1000, 1000, 1000,
                                      {Font(200, "Arial"), Record(0x012d, Words({0})), kLine,
                                       ExtTextOut(100, 500, "Hi", 0), ExtTextOut(100, 900, "Ho", 4)});
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    QCOMPARE(checked.playable, file);
    QVERIFY(checked.workarounds.isEmpty());
    // The five records given and the closing one, which is listed too.
    QCOMPARE(checked.records.size(), std::size_t(6));
}

// An object takes a free place in the table and a delete frees its place again. The needed column
// is the count the copy's header must show.
void WmfRecordsTest::objectTableFollowsTheRecords_data() {
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("needed");
    const QByteArray brush = Record(0x0142, Words({5, 0}) + Dib(2, 2, 0, 255, 0));
    const QByteArray select0 = Record(0x012d, Words({0}));
    const QByteArray delete0 = Record(0x01f0, Words({0}));
    QTest::newRow("three brushes, none deleted, one declared") << QList<QByteArray>{brush, brush, brush} << 1 << 3;
    // The first two brushes take places 0 and 1. Selecting 1 releases brush 0, so the delete is
    // carried out and the third brush takes place 0 again: 2 places for three brushes.
    const QByteArray select1 = Record(0x012d, Words({1}));
    QTest::newRow("deleted once another is selected, two declared are right")
        << QList<QByteArray>{brush, select0, brush, select1, delete0, brush, select0} << 2 << 2;
    // Windows refuses to delete a selected object, so the next brush needs a place of its own.
    QTest::newRow("selected brush deleted") << QList<QByteArray>{brush, select0, delete0, brush} << 1 << 2;
    // Index 7 calls for places 0 to 7, so 8 of them, although a single object is made.
    QTest::newRow("a select past the table") << QList<QByteArray>{brush, Record(0x012d, Words({7}))} << 1 << 8;
    // The count is raised where it is too small but not lowered where it is too large.
    QTest::newRow("declared more than needed") << QList<QByteArray>{brush} << 5 << 5;
}

// libwmf stops at an object it has no room for; Windows fails that object only. The copy has room for all.
void WmfRecordsTest::objectTableFollowsTheRecords() {
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, declared);
    QFETCH(int, needed);
    Header header;
    header.objects = declared;
    const QByteArray file = Placeable(1000, 1000, 1000, records, header);
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    QCOMPARE(HeaderObjects(checked.playable), needed);
    // A note is due exactly when the count in the header had to change.
    QCOMPARE(checked.workarounds.isEmpty(), needed == declared);
    QCOMPARE(checked.playable.size(), file.size());
}

// A selected object deleted, also one a saved state holds: libwmf would free its place while it still points to
// it, and read the next object made there as that one. The delete is skipped, as Windows refuses it.
void WmfRecordsTest::deletingASelectedObjectIsSkipped() {
    // The font takes place 0 and the first pen place 1. As the delete is skipped, place 0 stays
    // taken and the second pen goes to place 2, which makes three places.
    const QByteArray font = Font(100, "Arial"), pen = Record(0x02fa, Words({0, 1, 0, 0, 0}));
    const QByteArray select0 = Record(0x012d, Words({0})), select1 = Record(0x012d, Words({1}));
    const QByteArray delete0 = Record(0x01f0, Words({0}));
    const QByteArray text = ExtTextOut(10, 10, "a", 0);
    // font 0 selected; saved; pen 1 selected, font deleted while the saved state holds it; restored; text drawn.
    const QByteArray file =
        Placeable(1000, 1000, 1000,
                  {font, select0, Record(0x001e), pen, select1, delete0, pen, Record(0x0127, Words({-1})), text});
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    // Index 5 is the delete, after font, select0, SAVEDC, pen and select1. A skipped record gets
    // the function 0x00ff and stays in the list, so the records after it keep their index and
    // offset.
    QCOMPARE(FunctionAt(checked.playable, checked.records[5].offset), 0x00ff);
    QCOMPARE(HeaderObjects(checked.playable), 3);
    QVERIFY(checked.workarounds.contains("deletes of selected objects skipped"));
}

// The true value is the bitmap record's 634 words: 3 for size and function, 11 for parameters and
// 620 for the 1240 bytes of the bitmap.
void WmfRecordsTest::largestRecordFollowsTheRecords_data() {
    QTest::addColumn<int>("declared");
    QTest::addColumn<bool>("noted");
    QTest::newRow("declared smaller") << 10 << true;
    // A value that is too large is lowered to the real one as well, but without a note.
    QTest::newRow("declared far larger than the file") << 0x7fffffff << false;
    // -1 is the default of Header::largest and makes Placeable write the true size.
    QTest::newRow("declared right") << -1 << false;
}

// The header's largest record is what libwmf allocates and checks against; the copy gives the real one.
void WmfRecordsTest::largestRecordFollowsTheRecords() {
    QFETCH(int, declared);
    QFETCH(bool, noted);
    const QByteArray big = StretchDib(0, 0, 100, 100, Dib(20, 20, 255, 0, 0));
    Header header;
    header.largest = declared;
    const QByteArray file = Placeable(1000, 1000, 1000, {kLine, big}, header);
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    QCOMPARE(HeaderLargest(checked.playable), int(qFromLittleEndian<quint32>(big.constData())));
    QCOMPARE(!checked.workarounds.isEmpty(), noted);
}

// Options other than ETO_OPAQUE and ETO_CLIPPED carry no rectangle; libwmf reads one for any option.
void WmfRecordsTest::textOptionsWithoutARectangleAreCleared() {
    // The first text has an option but no rectangle: left as it is, libwmf would take bytes of the
    // text for one. The second mixes such an option with 0x0004, which does bring a rectangle, so
    // just the 0x0080 may go.
    const QByteArray file = Placeable(1000, 1000, 1000,
                                      {ExtTextOut(10, 500, "glyphs", 0x0010),
                                       ExtTextOut(10, 700, "rtl", 0x0080 | 0x0004), ExtTextOut(10, 900, "x", 0)});
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    // The options are the fourth parameter: 6 bytes of size and function come first, then y, x and
    // the text length at 2 bytes each.
    auto options = [&](const QByteArray& f, int record) {
        return qFromLittleEndian<quint16>(f.constData() + checked.records[std::size_t(record)].offset + 6 + 6);
    };
    QCOMPARE(options(checked.playable, 0), quint16(0));
    QCOMPARE(options(checked.playable, 1), quint16(0x0004)); // its rectangle stays, and is read
    QCOMPARE(options(checked.playable, 2), quint16(0));
    // The repair is made in the copy; the caller's bytes keep their options.
    QCOMPARE(options(file, 0), quint16(0x0010));
    QCOMPARE(checked.playable.size(), file.size());
}

// A RESTOREDC with nothing saved is skipped (Windows ignores it, libwmf stops), and so are SAVEDCs nested deeper
// than libwmf holds, with the RESTOREDCs that match them.
void WmfRecordsTest::unbalancedSavedStatesAreSkipped() {
    const QByteArray save = Record(0x001e), restore = Record(0x0127, Words({-1}));
    QList<QByteArray> records{restore, kLine};
    // With 1000 levels kept, saves 1001 to 1100 are skipped. The first 100 restores belong to
    // those and are skipped too, and the other 1000 close the kept levels. Playing the restore of
    // a skipped save would bring back an outer state too early.
    for (int i = 0; i < 1100; ++i)
        records << save;
    for (int i = 0; i < 1100; ++i)
        records << restore;
    records << kLine;
    const QByteArray file = Placeable(1000, 1000, 1000, records);
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    int saves = 0, restores = 0, skipped = 0;
    for (const auto& r : checked.records) {
        const int f = FunctionAt(checked.playable, r.offset);
        saves += f == 0x001e;
        restores += f == 0x0127;
        skipped += f == 0x00ff;
    }
    QCOMPARE(saves, 1000);
    QCOMPARE(restores, 1000);
    // 1 is the leading restore with nothing saved; the rest are 100 saves and their 100 restores.
    QCOMPARE(skipped, 1 + 2 * 100);
    QCOMPARE(FunctionAt(checked.playable, checked.records[0].offset), 0x00ff);
    QCOMPARE(checked.playable.size(), file.size());
}

// Counted from 0, parameter 5 is the number of scans, 11 the count that opens the scan, 12 to 15
// its top, bottom, left and right, and 16 the count repeated at its end. The whole record takes 20
// words, or 40 bytes.
void WmfRecordsTest::unreadableRegionsBecomeNullPens_data() {
    QTest::addColumn<QByteArray>("region");
    QTest::addColumn<bool>("replaced");
    const QByteArray region = Region(0, 0, 500, 500);
    // Overwrites one parameter in a copy of the region. Parameters start after 6 bytes and take 2
    // each, so parameter 5 lies at byte 16. The record's own size stays right, so the fault is in
    // the region's contents alone.
    auto changed = [&](int param, int value) {
        QByteArray r = region;
        qToLittleEndian<quint16>(quint16(value), r.data() + 6 + 2 * param);
        return r;
    };
    QTest::newRow("as Windows writes it") << region << false;
    // With a count of 0 no scan has to be read, so the one still in the record does not matter.
    QTest::newRow("no scans") << changed(5, 0) << false;
    QTest::newRow("scan counts that differ") << changed(16, 4) << true;
    // The coordinates come in pairs of left and right, so their count must be even.
    QTest::newRow("odd scan count") << changed(11, 3) << true;
    QTest::newRow("more scans than it holds") << changed(5, 2) << true;
    // 40 coordinates would reach far past the 20 words of the record.
    QTest::newRow("scan longer than the record") << changed(11, 40) << true;
}

// A region libwmf cannot read becomes a null pen in its place, at its size, and what uses the region is skipped;
// a region it reads is left as it is. Region 1 sits between brush 0 and brush 2.
void WmfRecordsTest::unreadableRegionsBecomeNullPens() {
    QFETCH(QByteArray, region);
    QFETCH(bool, replaced);
    const QByteArray brush = Record(0x02fc, Words({0, 0xff, 0, 0}));
    // Region 1 is used as clip region, by SELECTOBJECT, and then filled, framed, inverted and
    // painted. The fill and the frame also name brush 0.
    const QList<QByteArray> uses{Record(0x012c, Words({1})),    Record(0x012d, Words({1})),
                                 Record(0x0228, Words({1, 0})), Record(0x0429, Words({1, 0, 1, 1})),
                                 Record(0x012a, Words({1})),    Record(0x012b, Words({1}))};
    QList<QByteArray> records{brush, region};
    records << uses << Record(0x012d, Words({0})) << Record(0x01f0, Words({1})) << brush;
    Header header;
    // Two places are enough for the three objects as long as the region's delete is played; if it
    // were skipped, the last brush would need a third.
    header.objects = 2;
    const QByteArray file = Placeable(1000, 1000, 1000, records, header);
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    QCOMPARE(checked.playable.size(), file.size());
    QCOMPARE(HeaderLargest(checked.playable), HeaderLargest(file));
    QCOMPARE(HeaderObjects(checked.playable), 2); // the last brush takes the place the region's delete freed
    const auto& r = checked.records;
    const QByteArray made = checked.playable.mid(r[1].offset, region.size());
    if (replaced) {
        // Style 5 is the null pen. Size and function take 6 bytes and the pen's parameters 10, so
        // 24 zero bytes fill the record up to the region's 40. That way no later record moves, and
        // the pen holds place 1 so that later objects keep their numbers.
        QCOMPARE(made, Record(0x02fa, Words({5, 0, 0, 0, 0}) + QByteArray(region.size() - 16, '\0')));
        QVERIFY(checked.workarounds.contains("regions libwmf cannot read replaced by null pens"));
    } else {
        QCOMPARE(checked.playable, file);
    }
    // The six uses are records 2 to 7, behind the brush and the region.
    for (qsizetype i = 0; i < uses.size(); ++i)
        QCOMPARE(FunctionAt(checked.playable, r[std::size_t(2 + i)].offset),
                 replaced ? 0x00ff : FunctionAt(file, r[std::size_t(2 + i)].offset));
    QCOMPARE(FunctionAt(checked.playable, r[std::size_t(2 + uses.size())].offset), 0x012d); // brush 0 selected
    QCOMPARE(FunctionAt(checked.playable, r[std::size_t(3 + uses.size())].offset), 0x01f0); // the place freed
}

void WmfRecordsTest::recordsAreNamedByPlace() {
    const QByteArray file = Placeable(1000, 1000, 1000, {kLine, ExtTextOut(1, 2, "abc", 0)});
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    // The list counts from 0 and the names from 1. An offset inside a record names that record, so
    // text - 1, the last byte of the LINETO, still gives record 1.
    const qint64 text = checked.records[1].offset;
    QCOMPARE(RecordAt(checked, text), QString("record 2 of kind EXTTEXTOUT"));
    QCOMPARE(RecordAt(checked, text - 1), QString("record 1 of kind LINETO"));
    QCOMPARE(RecordAt(checked, checked.records[2].offset), QString("record 3 of kind EOF"));
    // Byte 3 lies in the placeable header, before the first record at byte 40, so the name is
    // empty.
    QCOMPARE(RecordAt(checked, 3), QString());
    QCOMPARE(imaging::detail::RecordName(0x1234), QString("0x1234"));
}

void WmfRecordsTest::layoutBeforeTheFirstDrawing() {
    const QByteArray file =
        Placeable(300, 200, 600,
                  {Record(0x0103, Words({8})), Record(0x020c, Words({100, 100})), kLine, Record(0x0103, Words({1}))});
    CheckedMetafile checked;
    QCOMPARE(CheckMetafile(file, &checked).kind, FailureKind::None);
    QVERIFY(checked.layout.placeable);
    QCOMPARE(checked.layout.right, 300);
    QCOMPARE(checked.layout.bottom, 200);
    QCOMPARE(checked.layout.unitsPerInch, 600);
    // The layout is the one in force at the first drawing: map mode 8 comes before the LINETO, and
    // the mode 1 set after it must not replace it.
    QCOMPARE(checked.layout.mapMode, 8);
    QVERIFY(checked.layout.windowExtent);
}

// Runs without an application object, as the tests work on bytes in memory; one that needs an
// event loop would need another main.
QTEST_APPLESS_MAIN(WmfRecordsTest)
#include "tst_wmfrecords.moc"
