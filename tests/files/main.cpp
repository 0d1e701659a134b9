/*
 * Runs each test object in turn under one QApplication; the failure counts add up, so a later pass
 * cannot hide an earlier failure.
 */
#include "tst_dirlist.h"
#include "tst_drivelist.h"
#include "tst_drivetable.h"
#include "tst_filelist.h"
#include "tst_paths.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    auto run = [&](QObject&& test) { failures += QTest::qExec(&test, argc, argv); };
    run(TestPaths());
    run(TestDriveTable());
    run(TestDriveList());
    run(TestDirList());
    run(TestFileList());
    return failures == 0 ? 0 : 1;
}
