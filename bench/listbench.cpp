// The folder listing: a folder of 30,000 files (and one of a single file, for the start-up around it), made in a
// temporary folder, timed as the program lists it: the names read and sorted (files::detail::matchingFiles), the
// file list filled (FileListWidget::setPath), and the selection page opened on it at start-up as the program does
// (frmMain's Load: the drive, the folder and the file list set, which lists the folder four times over). Medians of
// five runs, interleaved.
//   Usage: listbench [FILES]   (30000 unless given)
#include "files/drivetable.h"
#include "files/filelistwidget.h"
#include "files/listing_p.h"
#include "forms_testing.h"
#include "frmMain.h"
#include "median.h"
#include "wizard_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 5;

using bench::Median;

// A folder of `count` empty files: most of them pictures by name, one in ten of another kind, in no order.
void Fill(const QString& folder, int count) {
    QDir().mkpath(folder);
    const char* kinds[] = {"jpg", "JPG", "bmp", "gif", "ico", "wmf", "jpg", "jpg", "png", "txt"};
    for (int i = 0; i < count; ++i) {
        const int n = int((i * 7919LL) % count);
        QFile f(QStringLiteral("%1/IMG_%2 photo.%3").arg(folder).arg(n).arg(QLatin1String(kinds[i % 10])));
        f.open(QIODevice::WriteOnly);
    }
}

// The folder's time set back once more, so that the next listing of it is a first one, as in a program just
// started (and the folder older still, so that this listing is kept for the next).
void SetBack(const QString& folder, int step) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600 + step;
    times[1] = times[0];
    utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
}

double Seconds(const std::function<void()>& job) {
    QElapsedTimer t;
    t.start();
    job();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::InitRuntime();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30000;
    QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/listbench-XXXXXX")
                                                                 : QString());
    const QString many = work.filePath(QStringLiteral("many")), one = work.filePath(QStringLiteral("one"));
    Fill(many, count);
    Fill(one, 1);
    // As a folder the user opens, not one being filled this moment: the program keeps a listing of a folder whose
    // entries have not changed for two seconds, and lists one that changed just now anew each time.
    QThread::sleep(3);
    const QStringList patterns = files::detail::splitPatterns(QString::fromLatin1(kPicturePattern));
    forms::Testing::SetMessageResponder([](const forms::Testing::MessageRecord&) { return forms::vbOK; });
    forms::Testing::SetEndHook([] {});

    auto driveC = [](const QString& folder) {
        auto drives = std::make_shared<files::TestDriveTable>();
        drives->addDrive('C', folder);
        files::setDriveTable(drives);
    };
    auto startUp = [&](const QString& folder) {
        driveC(folder);
        forms::Testing::Reset();
        modGlobals = WizardState{};
        return Seconds([] { forms::Instance<frmMain>().Load(); });
    };
    std::vector<double> names, widget, startMany, startOne;
    int listed = 0;
    for (int r = 0; r < kRounds; ++r) {
        SetBack(many, 2 * r);
        names.push_back(Seconds([&] { listed = int(files::detail::matchingFiles(many, patterns).size()); }));
        driveC(many);
        widget.push_back(Seconds([&] {
            files::FileListWidget list;
            list.setPattern(QString::fromLatin1(kPicturePattern));
            list.setPath(QStringLiteral("C:\\"));
        }));
        SetBack(many, 2 * r + 1);
        startMany.push_back(startUp(many));
        startOne.push_back(startUp(one));
    }
    std::printf("Folder listing, a folder of %d files (%d of them listed), medians of %d runs\n", count, listed,
                kRounds);
    std::printf("  %-56s %7.3f s\n", "names read, matched and sorted, first time (matchingFiles)", Median(names));
    std::printf("  %-56s %7.3f s\n", "file list filled (FileListWidget::setPath)", Median(widget));
    std::printf("  %-56s %7.3f s\n", "selection page at start-up, on that folder", Median(startMany));
    std::printf("  %-56s %7.3f s\n", "selection page at start-up, on a folder of one file", Median(startOne));
    forms::Testing::Reset();
    files::setDriveTable(nullptr);
    return 0;
}
