// The files of tests/data, found through the source tree: TestData("images/jpg/hopper.jpg") is that file's path.
// A file that is missing or cannot be read fails the running test with a message that names it, so a broken
// checkout shows as such and not as a fault of the program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

#include <source_location>

// The path of a data file; fails the running test, naming the file, when it is not there or not readable.
inline QString TestData(const QString& relative, std::source_location where = std::source_location::current()) {
    const QString path = QStringLiteral(TEST_DATA_DIR "/") + relative;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        QTest::qFail(qPrintable(QStringLiteral("test data file %1 is missing or unreadable").arg(path)),
                     where.file_name(), int(where.line()));
    return path;
}

// Reads a data file into `bytes` (a QByteArray); a missing or unreadable file, or one that cannot be read to its
// end, fails the running test naming it and returns from the test function.
#define READ_TEST_DATA(relative, bytes)                                                                                \
    do {                                                                                                               \
        QFile testDataFile_(TestData(relative));                                                                       \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
        if (!testDataFile_.open(QIODevice::ReadOnly))                                                                  \
            QFAIL(qPrintable(QStringLiteral("test data file %1 cannot be opened").arg(testDataFile_.fileName())));     \
        (bytes) = testDataFile_.readAll();                                                                             \
        if ((bytes).size() != testDataFile_.size())                                                                    \
            QFAIL(qPrintable(QStringLiteral("test data file %1 cannot be read").arg(testDataFile_.fileName())));       \
    } while (false)
