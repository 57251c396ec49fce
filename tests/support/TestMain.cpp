/*
 * Registers all components, then lets GoogleTest run the linked tests.
 */
#include <gtest/gtest.h>

#include "tour/Registration.h"

int main(int argc, char** argv) {
  rada::RegisterAllComponents();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
