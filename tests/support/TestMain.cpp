/*
 * Runs the two process-wide setup calls, then Google Test, whose result becomes the exit status.
 */
#include "platform/GuiBootstrap.h"
#include "tests/support/PrivateSharedMemory.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    EnterPrivateSharedMemory();
    UseCNumericLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
