#include <gtest/gtest.h>

#include "host/loader/Registration.h"

int main(int argc, char** argv) {
  rada::RegisterAllComponents();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
