// The traits of the runs that one harness makes, as its build names them:
// the same cases, built once, serve every harness of the build.

extern const char* const harnessTraits;
const char* const harnessTraits = HARNESS_TRAITS;
