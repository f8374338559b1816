#pragma once

// Log text like a service writes, for the in-process benchmarks.

#include <cstdio>
#include <string>

namespace bench {

// Log lines of 80 to 130 bytes, one in 50 an ERROR, one in five Korean (CP949,
// or UTF-8 when utf8). Line numbers go on from `first` so that successive
// calls differ.
inline std::string LogText(size_t bytes, unsigned first = 0, bool utf8 = false)
{
    static const char *const levels[] = {"INFO ", "DEBUG", "INFO ", "WARN ", "INFO "};
    static const char *const messages[][2] = {
        {"request handled in ", " ms, status 200"},
        {"cache hit for key session:", ""},
        {"connection pool: ", " active, 4 idle"},
        {"\xbb\xe7\xbf\xeb\xc0\xda ", " \xb7\xce\xb1\xd7\xc0\xce"}, // 사용자 n 로그인
        {"scheduled job 'rotate' finished, next run in ", " s"},
    };
    static const char *const korean[2] = {"\xec\x82\xac\xec\x9a\xa9\xec\x9e\x90 ",
                                          " \xeb\xa1\x9c\xea\xb7\xb8\xec\x9d\xb8"}; // the same in UTF-8
    std::string text;
    text.reserve(bytes + 256);
    char line[256];
    for (unsigned n = first; text.size() < bytes; ++n) {
        const bool error = n % 50 == 17;
        const unsigned k = n % 5;
        std::snprintf(line, sizeof line, "2026-12-16 07:%02u:%02u.%03u [worker-%u] %s com.example.Service - %s%u%s\n",
                      n / 60 % 60, n % 60, n * 7 % 1000, n % 8, error ? "ERROR" : levels[k],
                      error ? "upstream timed out after " : (utf8 && k == 3 ? korean[0] : messages[k][0]),
                      n * 37 % 1000, error ? " ms" : (utf8 && k == 3 ? korean[1] : messages[k][1]));
        text += line;
    }
    text.resize(bytes);
    return text;
}

} // namespace bench
