#include "scan/kept_text.h"

#include "base/output_buffer.h"

namespace tavrik {

void KeptText::assign(std::string_view text) {
  size_ = text.size();
  if (size_ <= ShortRoom) {
    putBytes<ShortRoom>(room_.data(), text);
  } else {
    long_.assign(text);
  }
}

}  // namespace tavrik
