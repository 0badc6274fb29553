/*
 * Turns the text of a list setting into separate entries, in the order given; null text gives an
 * empty list.
 */
#include "CQLClient/src/core/ClusterSettings.h"

#include <cctype>

namespace Orvel::CQLClient {

std::vector<std::string> ClusterSettings::splitList(const char* text) {
  std::vector<std::string> items;
  if (!text) return items;
  std::string current;
  auto flush = [&] {
    size_t begin = 0, end = current.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(current[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(current[end - 1]))) --end;
    if (end > begin) items.push_back(current.substr(begin, end - begin));
    current.clear();
  };
  for (const char* p = text; *p; ++p) {
    if (*p == ',') {
      flush();
    } else {
      current += *p;
    }
  }
  // The last entry has no comma after it. For " a, ,b" this adds "b" after "a"; the blank entry
  // was dropped.
  flush();
  return items;
}

} // namespace Orvel::CQLClient
