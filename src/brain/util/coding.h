// Little-endian encoding of the integers in Orvanel's files.
//
// Every integer in the dictionary, history and rules files is stored
// little-endian whatever the machine's own byte order; these helpers are
// the one place that knows it.
#ifndef ORVANEL_BRAIN_UTIL_CODING_H_
#define ORVANEL_BRAIN_UTIL_CODING_H_

#include <cstdint>

namespace orvanel {

inline void EncodeInt16(uint8_t* out, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(bits);
  out[1] = static_cast<uint8_t>(bits >> 8);
}

inline int16_t DecodeInt16(const uint8_t* in) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[0]) |
                              static_cast<uint16_t>(in[1]) << 8);
}

inline void EncodeUint16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t DecodeUint16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | in[1] << 8);
}

inline void EncodeInt32(uint8_t* out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(bits);
  out[1] = static_cast<uint8_t>(bits >> 8);
  out[2] = static_cast<uint8_t>(bits >> 16);
  out[3] = static_cast<uint8_t>(bits >> 24);
}

inline int32_t DecodeInt32(const uint8_t* in) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
      static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_CODING_H_
