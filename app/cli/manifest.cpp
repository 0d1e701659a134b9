#include "manifest.h"

#include "export_reasons.h"
#include "texts.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace cli {

Manifest::Manifest(const std::optional<std::string>& file) {
    if (!file)
        return;
    if (*file == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    fd_ = ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0)
        openError_ = texts::Fill(texts::Translate("quavrel-thumbnails", "the manifest cannot be written: %1"),
                                 {AsSentenceEnd(std::strerror(errno))});
    own_ = fd_ >= 0;
}

Manifest::~Manifest() {
    if (own_ && ::close(fd_) != 0 && writeError_.empty())
        writeError_ = std::strerror(errno);
}

std::string Manifest::Escaped(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void Manifest::Line(const std::string& picture, const std::string& thumbnail, const char* status, QSize size,
                    const std::string& reason) {
    if (fd_ < 0 || broken_)
        return;
    std::string line = Escaped(picture) + '\t' + Escaped(thumbnail) + '\t' + status + '\t';
    if (size.isValid())
        line += std::to_string(size.width()) + '\t' + std::to_string(size.height());
    else
        line += '\t';
    line += '\t' + Escaped(reason) + '\n';
    // One write for the line: a line is there whole or not at all.
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(fd_, line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // A reader that went away is no error of ours: the run stops for its signal.
            writeError_ = error == EPIPE ? std::string() : std::strerror(error);
            broken_ = true;
            return;
        }
        at += std::size_t(n);
    }
}

} // namespace cli
