#pragma once

// FRIEND_TEST, as in GoogleTest: a test that may see the class's private members.
#define FRIEND_TEST(suite, name) friend class suite##_##name##_Test
