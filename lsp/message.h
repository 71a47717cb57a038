// A message body read as JSON, the one way every message is read: RapidJSON parses
// the body in place (its strings decoded where they stand, without recursion, so that
// no nesting depth can exhaust the stack) into the nlohmann/json value the server
// answers from; each string is copied once, into that value. Only JSON text of
// RFC 8259 in valid UTF-8 is taken (a byte-order mark in front is passed over): no
// comments, no trailing commas, no NaN, nothing behind the value, no NUL byte, no
// escape of half a surrogate pair. Of a key given twice in one object the last value
// holds. Memory only.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The value of `body`, or false when the body is no such JSON text. The body is
// consumed: parsing overwrites it.
bool ParseMessage(std::string& body, nlohmann::json* value);
