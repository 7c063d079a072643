// BufferLease: a large scratch buffer, reused from one scan to the next.
//
// The brain's scans need large blocks of memory: a block of history or rule
// records, the support list of a fuzzy match, a dictionary image. A fresh
// block on every call costs an allocation, its page faults and its regrowth
// each time, which at a million records takes longer than the work. So each
// thread keeps a few buffers, and a lease takes a free one for as long as it
// lives and gives it back when it ends. Leases nest: a scan inside a scan
// gets another of the thread's buffers, and a lease made while all of them
// are out gets a buffer of its own, freed with it.
//
// Only memory is reused, never contents: a lease starts with whatever bytes
// the previous holder left, so every user writes before it reads (Bytes()
// hands out capacity, not data). The thread's buffers keep their largest
// size for the thread's life.
//
// A lease belongs to the thread that made it; it is neither copied nor
// moved.
#ifndef ORVANEL_BRAIN_UTIL_BUFFER_LEASE_H_
#define ORVANEL_BRAIN_UTIL_BUFFER_LEASE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orvanel {

class BufferLease {
 public:
  // Takes the free buffer of the thread that best fits `expected_size`:
  // the smallest one that holds it, else the largest one. Pass SIZE_MAX
  // for a list whose size is not known until it is built.
  explicit BufferLease(size_t expected_size = 0);
  ~BufferLease();
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;

  // Returns at least `size` bytes, aligned for any scalar type. Growing
  // keeps the first bytes of the buffer; the pointer stays valid until the
  // next call that grows it or the end of the lease.
  uint8_t* Bytes(size_t size) {
    if (buffer_->size() < size) Grow(size);
    return buffer_->data();
  }

  size_t capacity() const { return buffer_->size(); }

 private:
  void Grow(size_t size);

  std::vector<uint8_t>* buffer_;
  std::vector<uint8_t> own_;
  int slot_ = -1;  // the thread's buffer taken, or -1 for own_
};

// A growing array of trivially copyable T kept in a leased buffer: the
// lists a scan builds afresh each time (push_back, index, iterate). Starts
// empty whatever the buffer held before.
template <typename T>
class LeasedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  LeasedArray()
      : data_(reinterpret_cast<T*>(lease_.Bytes(0))),
        capacity_(lease_.capacity() / sizeof(T)) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  void push_back(const T& value) {
    if (size_ == capacity_) Grow();
    data_[size_++] = value;
  }

  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  void Grow() {
    const size_t bytes =
        std::max<size_t>(64 * sizeof(T), 2 * size_ * sizeof(T));
    data_ = reinterpret_cast<T*>(lease_.Bytes(bytes));
    capacity_ = lease_.capacity() / sizeof(T);
  }

  BufferLease lease_{SIZE_MAX};
  T* data_;
  size_t capacity_;
  size_t size_ = 0;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_BUFFER_LEASE_H_
