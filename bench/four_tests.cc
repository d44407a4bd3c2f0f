// Four quick tests in the native API, the size of GoogleTest's sample2: the yardstick for
// what a small program's run costs beyond its start (bench/small_run.sh).

#include <runner/test.h>

#include <cstring>
#include <string>

namespace {

// A string that owns a copy of its C text, as GoogleTest's sample2 has it.
class Text {
 public:
  Text() = default;
  explicit Text(const char* text) { set(text); }
  Text(const Text& other) : Text(other.c_str()) {}
  Text& operator=(const Text&) = delete;
  ~Text() { delete[] text_; }

  const char* c_str() const { return text_; }
  std::size_t length() const { return text_ == nullptr ? 0 : std::strlen(text_); }
  void set(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
      copy = new char[std::strlen(text) + 1];
      std::strcpy(copy, text);
    }
    delete[] text_;
    text_ = copy;
  }

 private:
  char* text_ = nullptr;
};

const char kHello[] = "Hello, world!";

}  // namespace

TEST("text::default_constructor") {
  const Text text;
  CHECK(text.c_str() == nullptr);
  CHECK(text.length() == 0u);
}

TEST("text::constructor_from_c_string") {
  const Text text(kHello);
  CHECK(std::strcmp(text.c_str(), kHello) == 0);
  CHECK(text.length() == sizeof kHello - 1);
}

TEST("text::copy_constructor") {
  const Text text(kHello);
  const Text copy = text;
  CHECK(std::strcmp(copy.c_str(), kHello) == 0);
}

TEST("text::set") {
  Text text;
  text.set(kHello);
  CHECK(std::strcmp(text.c_str(), kHello) == 0);
  text.set(text.c_str());
  CHECK(std::strcmp(text.c_str(), kHello) == 0);
  text.set(nullptr);
  CHECK(text.c_str() == nullptr);
}
