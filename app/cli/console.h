// What a run says: failures, notes and the progress line on standard error, in the GNU form (the program's name
// first); the thumbnails written on standard output with --verbose.
#pragma once

#include "options.h"

#include <QElapsedTimer>
#include <QSize>

#include <deque>
#include <string>
#include <utility>

namespace cli {

class Console {
public:
    Console(Verbosity verbosity, int total);

    void SetTotal(int total) { total_ = total; }
    // "quavrel-thumbnails: FILE: reason", or without FILE when it is empty.
    void Failure(const std::string& file, const std::string& reason);
    // "quavrel-thumbnails: text", unless --quiet.
    void Note(const std::string& text);
    // With --verbose, on standard output: PICTURE -> THUMBNAIL (W x H), with " up to date" for one kept.
    void Written(const std::string& picture, const std::string& thumbnail, QSize size, bool upToDate = false);
    // With --verbose, on standard output: a file left out, and why.
    void LeftOut(const std::string& file, const std::string& why);
    // Redrawn at most ten times a second, and always for the last picture.
    void Progress(int done);
    void ClearBar();

    // The time left at the rate of the last seconds, from the pictures done then and now; nothing until a picture
    // has been done since the first one (the start, which readies the helpers, says nothing of the rate).
    struct Rate {
        std::deque<std::pair<qint64, int>> samples; // milliseconds since the start, pictures done
        void Add(qint64 now, int done);
        // Pictures per second over the last ten seconds or so; 0 while unknown.
        double PerSecond() const;
    };

private:
    static int Columns();

    Verbosity verbosity_;
    int total_;
    bool barShown_ = false;
    bool escapes_ = false; // the terminal takes the escape that clears to the end of the line
    bool onScreen_ = false;
    int drawnLength_ = 0;
    qint64 drawnAt_ = -1;
    QElapsedTimer clock_;
    Rate rate_;
};

// "1:05", "1:02:03".
std::string Duration(double seconds);

} // namespace cli
