// How failures show values, and a message on a check. Most tests here fail on purpose.

#include <runner/test.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

struct Money {
  long cents;
  bool operator==(const Money& other) const { return cents == other.cents; }
};

enum class Level { Low = 1, High = 7 };

struct Flags {
  // Three bits hold 0 to 7, and a bit-field cannot bind to a non-const reference.
  unsigned mode : 3;
  bool verbose : 1;
};

std::optional<int> find_port(const std::string& name) {
  if (name == "http") return 80;
  return std::nullopt;
}

}  // namespace

// Money has no operator<<; this is how failures show it.
template <>
struct runner::Show<Money> {
  static std::string text(const Money& m) {
    // Cents below 10 get a leading zero: 1205 gives "12.05 EUR", where plain joining would give
    // "12.5".
    return std::to_string(m.cents / 100) + "." + (m.cents % 100 < 10 ? "0" : "") + std::to_string(m.cents % 100) +
           " EUR";
  }
};

TEST("values::standard_types") {
  using namespace std::chrono_literals;
  CHECK(find_port("http") == std::nullopt);
  CHECK(std::pair<std::string, int>("a", 1) == std::pair<std::string, int>("a", 2));
  CHECK(std::make_tuple(1, 'x', true) == std::make_tuple(1, 'x', false));
  // The two sides hold different alternatives, so they are unequal whatever their values.
  CHECK(std::variant<int, std::string>("text") == std::variant<int, std::string>(3));
  const std::map<std::string, std::vector<int>> groups{{"even", {2, 4}}, {"odd", {1}}};
  CHECK(groups.size() == 3u);
  CHECK(groups == std::map<std::string, std::vector<int>>{{"even", {2}}});
  // Both sides are compared in milliseconds, 1500 against 1000.
  CHECK(std::chrono::milliseconds(1500) < 1s);
  CHECK(std::unique_ptr<int>() != nullptr);
  // The sum is the double next above 0.3, so exact equality fails.
  CHECK(0.1 + 0.2 == 0.3);
}

TEST("values::any_operand") {
  volatile int counter = 3;
  const Flags flags{5, true};
  const int row[] = {1, 2, 3};
  const int expected[] = {1, 2, 4};
  int* none = nullptr;
  CHECK(counter == 4);
  CHECK(flags.mode == 4);
  // The arrays differ in address and in their last element, so this fails whichever is compared.
  CHECK(row == expected);
  CHECK(nullptr != none);
  CHECK(Level::Low == Level::High);
  CHECK(Money{1205} == Money{1250});
}

TEST("values::a_message_on_a_check") {
  const std::vector<int> totals{10, 20, 31};
  // Only the last total fails, since 31 % 10 is 1, and its message reads "total 2 is 31".
  for (std::size_t i = 0; i < totals.size(); ++i) CHECK(totals[i] % 10 == 0) << "total " << i << " is " << totals[i];
}
