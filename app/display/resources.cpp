/*
 * Walks the resource text line by line, trimming views of it and copying only a matching value to
 * parse it.
 */
#include "display/resources.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
bool blank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

double xftscale(std::string_view text) {
    constexpr std::string_view name = "Xft.dpi";
    double found = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Moved on before the checks, so that every continue below reaches the next line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        if (line.substr(0, name.size()) != name) continue;
        line.remove_prefix(name.size());
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() != ':') continue;  // Xft.dpiother: another name
        line.remove_prefix(1);
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && (blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
        // strtod needs a terminated string, which a view does not promise.
        const std::string value(line);
        char* stop = nullptr;
        const double dpi = std::strtod(value.c_str(), &stop);
        // Trailing characters disqualify the value: "96x" is no number.
        const bool number = !value.empty() && stop == value.c_str() + value.size();
        // A later bad line resets an earlier result: 144 gives 1.5, then "abc" gives 0.
        found = number && std::isfinite(dpi) && dpi > 0 ? dpi / 96 : 0;
    }
    return found;
}
