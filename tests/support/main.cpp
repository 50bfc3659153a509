#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Every test program keeps its settings in a folder of its own, so that no test reads or
// changes the settings of the person running it.
int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/klv-test-XXXXXX";
    if (const char *dir = mkdtemp(tmpl))
        setenv("KLV_CONFIG_HOME", dir, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
