#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace markora::fuzz {

// Silences the diagnostic lines once; the detector logs every lookup.
inline void quietLogs()
{
    static const bool done = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("markora.*.debug=false"));
        return true;
    }();
    (void)done;
}

inline QString utf8(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken invariant is a finding: say which and stop, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const QString &input)
{
    std::fprintf(
        stderr, "invariant broken: %s\ninput: %s\n", what, qUtf8Printable(input.left(400)));
    std::abort();
}

} // namespace markora::fuzz
