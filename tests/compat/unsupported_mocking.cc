// Uses the mocking library, which the layer does not provide: must not compile.
#include <gmock/gmock.h>
struct Turtle { virtual ~Turtle() = default; virtual void PenUp() = 0; };
struct MockTurtle : Turtle { MOCK_METHOD(void, PenUp, (), (override)); };
TEST(M, T) { EXPECT_THAT(std::string("abc"), testing::HasSubstr("b")); }
