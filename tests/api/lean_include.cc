// A plain test file gets every check without <string>, which would cost it more compile
// time than the rest of the header together: std::string stays declared, never defined.
#include <runner/test.h>

#include <type_traits>

enum class Colour { red };
struct Shown {
  int value;
};

TEST("lean::checks_and_messages") {
  const int value = 1;
  const char text[] = "text";
  CHECK(value + 1 == 2) << "at " << value << ' ' << text << Shown{value};
  REQUIRE(value) << Colour::red;
  CHECK(text != nullptr);
  CHECK_THROWS(throw value);
  CHECK_THROWS_AS(throw value, int);
  CHECK_NOTHROW(static_cast<void>(value));
  CHECK_THROWS_WITH(throw value, "what");
  runner::print("out\n");
  if (value == 0) SKIP();
  if (value == 2) SKIP("why");
}

template <typename T, typename = void>
struct complete : std::false_type {};
template <typename T>
struct complete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

static_assert(!complete<std::string>::value, "<runner/test.h> defines std::string");
