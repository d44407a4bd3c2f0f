/*
 * Keeps a byte stream in bounded memory: a head that fills once and then stays, and a tail that
 * becomes a ring when full. append feeds both and counts overwritten bytes; take joins the parts
 * in written order and resets everything for reuse.
 */
#include "exec/capture_buffer.h"

#include <algorithm>

void CaptureBuffer::append(std::string_view bytes) {
  if (head_.size() < kHalf) {
    const std::size_t taken = std::min(bytes.size(), kHalf - head_.size());
    head_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
  }
  while (!bytes.empty()) {
    if (tail_.size() < kHalf) {
      const std::size_t taken = std::min(bytes.size(), kHalf - tail_.size());
      tail_.append(bytes.substr(0, taken));
      bytes.remove_prefix(taken);
      continue;
    }
    // The ring is full: overwrite from its oldest byte on.
    const std::size_t taken = std::min(bytes.size(), kHalf - tail_start_);
    tail_.replace(tail_start_, taken, bytes.substr(0, taken));
    // Back to 0 at the end of the ring; input left over goes round the loop again.
    tail_start_ = (tail_start_ + taken) % kHalf;
    dropped_ += taken;
    bytes.remove_prefix(taken);
  }
}

bool CaptureBuffer::ends_mid_line() const {
  if (tail_.empty()) return !head_.empty() && head_.back() != '\n';
  // Once the ring is full, its newest byte sits just before its oldest.
  return tail_[(tail_start_ + tail_.size() - 1) % tail_.size()] != '\n';
}

std::string CaptureBuffer::take() {
  std::string text = std::move(head_);
  if (dropped_ != 0) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "[... " + std::to_string(dropped_) + " bytes of output omitted ...]\n";
  }
  // Oldest bytes first, then the wrapped part; before any overwriting tail_start_ is 0 and the
  // second append adds nothing.
  text.append(tail_, tail_start_, std::string::npos);
  text.append(tail_, 0, tail_start_);
  // A moved-from string has an unspecified value, hence the clear.
  head_.clear();
  tail_.clear();
  tail_start_ = 0;
  dropped_ = 0;
  return text;
}
