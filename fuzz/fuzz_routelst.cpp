// routelst on arbitrary bytes, taken two ways:
//  1. as a route source: when routepak compiles it with exit code 0, routelst writes the
//     files back without a finding, and routepak compiles that source to the same files;
//     and routepak killed after any of its writes leaves files routelst takes apart with
//     no start index past the values;
//  2. as a file pair made by hand, the listing before the last "%DAT" marker and the
//     data file behind it (the whole input as the listing, with an empty data file, when
//     there is no marker): routelst ends with 0 or its findings code, one message and
//     one comment line for each finding, and its source compiles without a warning to
//     the same pair (exit code 0) or to the pair's writable values (findings); and it
//     ends alike in both request modes of the layer, under every fault (fuzz/sameness.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/route_round_trip.h"
#include "fuzz/sameness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  route_round_trip::CheckSource(input);
  route_round_trip::CheckKilledRuns(input);

  std::size_t marker = input.rfind("%DAT");
  const std::string listing = marker == std::string::npos ? input : input.substr(0, marker);
  const std::string values = marker == std::string::npos ? "" : input.substr(marker + 4);
  route_round_trip::CheckPair(listing, values);
  // The pair is read in large blocks or request by request with the same outcome.
  fuzz::ExpectSameInBothModes(
      {RunRoutelst,
       {route_round_trip::kListing},
       {{route_round_trip::kListing, listing}, {route_round_trip::kData, values}},
       ""});
  return 0;
}
