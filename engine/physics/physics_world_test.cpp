// Placeholder while the controller comes up.
#include <gtest/gtest.h>
