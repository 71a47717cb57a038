// A name as the host wants it: NUL-terminated, whole up to kPathCapacity bytes.
#pragma once

#include <cstring>
#include <string_view>

#include "text/short_string.h"

struct HostName {
  explicit HostName(std::string_view name) {
    std::size_t n = name.size() < kPathCapacity ? name.size() : kPathCapacity;
    std::memcpy(bytes, name.data(), n);
    bytes[n] = '\0';
  }
  char bytes[kPathCapacity + 1];
};
