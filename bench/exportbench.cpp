// The whole export run of the export window, under the offscreen platform, over the photos in the fixtures:
// the selection page selects every photo, the settings page chooses 10 % and then 50 %, and Next runs the export
// (loading, sizing, stretching, showing and saving each thumbnail, with one yield per picture). Prints the time of
// each run and the peak memory of the process.
#include "files/drivetable.h"
#include "forms_testing.h"
#include "frmExport.h"
#include "frmMain.h"
#include "wizard_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::InitRuntime();
    const QString photos = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PHOTOS_DIR);
    QTemporaryDir out(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/exportbench-XXXXXX") : QString());

    // The photos are drive C:, the thumbnails go to drive D:.
    auto drives = std::make_shared<files::TestDriveTable>();
    drives->addDrive('C', photos);
    drives->addDrive('D', out.path());
    files::setDriveTable(drives);
    forms::Testing::SetMessageResponder([](const forms::Testing::MessageRecord&) { return forms::vbOK; });
    forms::Testing::SetEndHook([] {});

    std::printf("Whole export run of the export window (offscreen), photos in %s\n",
                qPrintable(QDir(photos).dirName()));
    bool allWritten = true;
    for (int percent : {10, 50}) {
        forms::Testing::Reset();
        modGlobals = WizardState{};
        frmMain& main = forms::Instance<frmMain>();
        main.Load();
        main.Dir1.SetPath("C:\\");
        for (int i = 0; i < main.File1.ListCount(); ++i)
            main.File1.SetSelected(i, true);
        main.cmdOK_Click();
        main.optScale.SetValue(true);
        main.lstScales.SetListIndex(percent / 10 - 1);
        main.Drive2.SetDrive("d:");
        main.Dir2.SetPath("D:\\");

        QElapsedTimer timer;
        timer.start();
        main.cmdProcced_Click();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const int made = int(QDir(out.path()).entryList({"thumbnail_*.bmp"}, QDir::Files).size());
        allWritten = allWritten && made == modGlobals.SelectedCount;
        std::printf("  %2d %%: %2d photos, %2d thumbnails written, %.2f s\n", percent, int(modGlobals.SelectedCount),
                    made, seconds);
        for (const QString& f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory of the whole process (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    forms::Testing::Reset();
    files::setDriveTable(nullptr);
    return allWritten ? 0 : 1;
}
