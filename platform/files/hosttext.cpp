#include "files/hosttext.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

// Qt's own conversions cannot serve here: QString::fromUtf8 turns bytes that are not UTF-8 into replacement
// characters, and toUtf8 lone surrogates into question marks, so neither gives the name's bytes back.
namespace files {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes UTF-8; every byte that starts no valid sequence becomes its escape. With `surrogates`, the three-byte
// form of a surrogate (what ProgramString writes for a lone one) is taken as that surrogate.
QString Decode(const unsigned char* s, std::size_t n, bool surrogates) {
    QString out;
    out.reserve(qsizetype(n));
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.append(QChar(char16_t(c)));
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        }
        bool valid = length > 0 && n - i >= length;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = IsContinuation(s[i + k]);
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (valid) {
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            valid = !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                    (!surrogate || surrogates);
        }
        if (!valid) {
            out.append(QChar(char16_t(0xDC00 + c)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return out;
}

template <class Bytes> void Put(Bytes& out, char32_t code) {
    using Byte = typename Bytes::value_type;
    if (code < 0x80) {
        out.push_back(Byte(code));
    } else if (code < 0x800) {
        out.push_back(Byte(0xC0 | (code >> 6)));
        out.push_back(Byte(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(Byte(0xE0 | (code >> 12)));
        out.push_back(Byte(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(Byte(0x80 | (code & 0x3F)));
    } else {
        out.push_back(Byte(0xF0 | (code >> 18)));
        out.push_back(Byte(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(Byte(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(Byte(0x80 | (code & 0x3F)));
    }
}

// UTF-8 of the text; a lone surrogate goes to `lone`, which writes what it stands for.
template <class Bytes, class Lone> void Encode(QStringView text, Bytes& out, Lone lone) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            Put(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            lone(out, u);
        } else {
            Put(out, u);
        }
    }
}

bool IsAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QString HostText(QByteArrayView bytes) {
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    return Decode(reinterpret_cast<const unsigned char*>(bytes.data()), std::size_t(bytes.size()), false);
}

QByteArray HostBytes(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 3);
    Encode(text, out, [](QByteArray& bytes, char16_t u) {
        if (u >= 0xDC80 && u <= 0xDCFF)
            bytes.push_back(char(u - 0xDC00));
        else
            Put(bytes, QChar::ReplacementCharacter); // no name's bytes give one
    });
    return out;
}

std::string ProgramString(QStringView text) {
    std::string out;
    out.reserve(std::size_t(text.size()) * 3);
    Encode(text, out, [](std::string& bytes, char16_t u) { Put(bytes, u); });
    return out;
}

QString ProgramText(std::string_view text) {
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    return Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), true);
}

QString Shown(const QString& text) {
    // Most names hold no surrogate at all: they are given back as they are, without a copy.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < out.size() && QChar::isLowSurrogate(out[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(u))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString HostCurrentFolder() {
    char* cwd = ::getcwd(nullptr, 0);
    QString folder = cwd ? HostText(cwd) : QString();
    ::free(cwd);
    return folder;
}

QString AbsoluteHostPath(const QString& path) {
    return path.startsWith(u'/') ? path : HostCurrentFolder() + u'/' + path;
}

} // namespace files
