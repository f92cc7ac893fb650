/*
 * Keeps a date or attribute value raw when set and formats it at the first read, so a value
 * replaced before anyone reads it costs no formatting.
 */
#include "engine/DisplayText.h"

#include "engine/Engine.h"

namespace kv {

void FileFieldText::SetDate(FileTime time) {
  value_ = time;
  pending_ = Pending::Date;
}

void FileFieldText::SetAttributes(int attributes) {
  // Going through 32 unsigned bits keeps a negative value from being sign-extended into the 64-bit
  // field.
  value_ = static_cast<std::uint32_t>(attributes);
  pending_ = Pending::Attributes;
}

FileFieldText& FileFieldText::operator=(std::string_view text) {
  text_.assign(text);
  // Without this, the next read would overwrite the assigned text with the older raw value.
  pending_ = Pending::None;
  return *this;
}

void FileFieldText::clear() {
  text_.clear();
  pending_ = Pending::None;
}

const std::string& FileFieldText::str() const {
  switch (pending_) {
    case Pending::Date:
      text_ = FindDataDateText(value_);
      break;
    case Pending::Attributes:
      text_ = Engine::AttribToStr(static_cast<int>(value_));
      break;
    case Pending::None:
      return text_;
  }
  // Later reads return the cached text until the next set.
  pending_ = Pending::None;
  return text_;
}

}  // namespace kv
