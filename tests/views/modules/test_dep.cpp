// A library a test module variant needs: what the loader finds for it shows where it looked.
extern "C" __attribute__((visibility("default"))) int corvantis_test_dep()
{
    return 1;
}
