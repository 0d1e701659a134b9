#include "console.h"

#include "hostnames.h"
#include "run.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

std::string Duration(double seconds) {
    const qint64 s = qint64(seconds + 0.5);
    QString text;
    if (s >= 3600)
        text = QStringLiteral("%1:%2:%3")
                   .arg(s / 3600)
                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(s % 60, 2, 10, QLatin1Char('0'));
    else
        text = QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

void Console::Rate::Add(qint64 now, int done) {
    if (done == 0)
        return;
    samples.emplace_back(now, done);
    // Ten seconds back, and the first sample kept until a later one is that old.
    while (samples.size() > 2 && now - samples[1].first >= 10000)
        samples.pop_front();
}

double Console::Rate::PerSecond() const {
    if (samples.size() < 2)
        return 0;
    const auto& [then, doneThen] = samples.front();
    const auto& [now, doneNow] = samples.back();
    if (now - then < 200 || doneNow <= doneThen)
        return 0;
    return (doneNow - doneThen) * 1000.0 / double(now - then);
}

Console::Console(Verbosity verbosity, int total) : verbosity_(verbosity), total_(total) {
    barShown_ = verbosity != Verbosity::Quiet && isatty(STDERR_FILENO) == 1;
    const char* term = std::getenv("TERM");
    escapes_ = term && *term && std::strcmp(term, "dumb") != 0;
    clock_.start();
}

void Console::Failure(const std::string& file, const std::string& reason) {
    ClearBar();
    if (file.empty())
        std::fprintf(stderr, "quavrel-thumbnails: %s\n", reason.c_str());
    else
        std::fprintf(stderr, "quavrel-thumbnails: %s: %s\n", ShownText(file).c_str(), reason.c_str());
    std::fflush(stderr);
}

void Console::Note(const std::string& text) {
    if (verbosity_ == Verbosity::Quiet)
        return;
    ClearBar();
    std::fprintf(stderr, "quavrel-thumbnails: %s\n", text.c_str());
    std::fflush(stderr);
}

void Console::Written(const std::string& picture, const std::string& thumbnail, QSize size, bool upToDate) {
    if (verbosity_ != Verbosity::Verbose)
        return;
    ClearBar();
    std::fprintf(stdout, "%s -> %s (%d x %d)%s\n", ShownText(picture).c_str(), ShownText(thumbnail).c_str(),
                 size.width(), size.height(), upToDate ? " up to date" : "");
    FlushStandardOutput();
}

void Console::LeftOut(const std::string& file, const std::string& why) {
    if (verbosity_ != Verbosity::Verbose)
        return;
    ClearBar();
    std::fprintf(stdout, "%s: left out, %s\n", ShownText(file).c_str(), why.c_str());
    FlushStandardOutput();
}

void Console::Progress(int done) {
    if (!barShown_)
        return;
    const qint64 now = clock_.elapsed();
    rate_.Add(now, done);
    if (done < total_ && drawnAt_ >= 0 && now - drawnAt_ < 100)
        return;
    drawnAt_ = now;
    // The time left from the recent rate; the last line gives the rate of the whole run.
    const double rate = done < total_ || now <= 0 ? rate_.PerSecond() : done * 1000.0 / double(now);
    // Fields of a fixed width, so that the bar keeps its length from one redraw to the next.
    const int digits = int(QString::number(total_).size());
    const QString count =
        QStringLiteral("%1/%2 %3 %").arg(done, digits).arg(total_).arg(100 * done / std::max(1, total_), 3);
    QString tail = rate > 0 ? QStringLiteral(" %1/s").arg(rate, 0, 'f', 1) : QString();
    if (rate > 0 && done < total_)
        tail += QLatin1Char(' ') + QCoreApplication::translate("quavrel-thumbnails", "%1 left")
                                       .arg(QString::fromStdString(Duration((total_ - done) / rate)));
    constexpr int kTailWidth = 24;
    tail = tail.leftJustified(kTailWidth);
    const int columns = Columns();
    const int barWidth = std::max(0, columns - 1 - int(count.size()) - kTailWidth - 3);
    QString bar;
    if (barWidth >= 10) {
        const int filled = int(qint64(barWidth) * done / std::max(1, total_));
        bar = QStringLiteral(" [") + QString(filled, u'#') + QString(barWidth - filled, u'.') + u']';
    }
    QString line = count + bar + tail;
    line.truncate(columns - 1);
    if (escapes_) {
        std::fprintf(stderr, "\r%s\033[K", line.toStdString().c_str());
    } else {
        // Without escapes the line is written over with blanks where the last one was longer.
        const int length = int(line.size());
        std::fprintf(stderr, "\r%s%s", line.toStdString().c_str(),
                     std::string(std::size_t(std::max(0, drawnLength_ - length)), ' ').c_str());
        drawnLength_ = std::max(drawnLength_, length);
    }
    std::fflush(stderr);
    onScreen_ = true;
}

void Console::ClearBar() {
    if (!onScreen_)
        return;
    if (escapes_)
        std::fputs("\r\033[K", stderr);
    else
        std::fprintf(stderr, "\r%s\r", std::string(std::size_t(drawnLength_), ' ').c_str());
    std::fflush(stderr);
    onScreen_ = false;
    drawnLength_ = 0;
}

int Console::Columns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

} // namespace cli
