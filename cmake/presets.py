#!/usr/bin/env python3
"""Writes CMakePresets.json from the table below, which is where presets are
changed: every configure preset with the build, test, package and workflow
presets of the same name that its steps ask for. With --check, writes nothing
and fails when the file is not what the table gives, as after an edit by hand,
or when CONTRIBUTING.md does not name the workflow of each machine. With
--list, prints the workflows of a group, one a line, for the scripts that run
them: qemu-user (the Linux machines under qemu-user), x86_64-processors (the
x86-64 processors under qemu-x86_64) or releases (those whose packages a
release ships).

presets.py [--check | --list GROUP]
"""

import json
import sys
from pathlib import Path

PRESETS_FILE = Path(__file__).resolve().parent.parent / "CMakePresets.json"
CONTRIBUTING_FILE = PRESETS_FILE.parent / "CONTRIBUTING.md"
TESTS = ("build", "test")
PACKAGED = ("build", "test", "package")


def toolchain(name):
    return f"${{sourceDir}}/cmake/toolchains/{name}.cmake"


def under_qemu(machine):
    return f"The program and its tests for {machine}, built by Debian's cross compiler and run under qemu-user"


# The Linux machines the program is tested on under qemu-user: each the name
# of its cross-NAME preset, what it is, and its toolchain.
QEMU_MACHINES = [
    ("aarch64", "64-bit little-endian Arm", "aarch64-linux-gnu"),
    ("s390x", "64-bit big-endian IBM Z", "s390x-linux-gnu"),
    ("i686", "32-bit x86", "i686-linux-gnu"),
    ("riscv64", "64-bit RISC-V", "riscv64-linux-gnu"),
    ("ppc64el", "64-bit little-endian POWER", "powerpc64le-linux-gnu"),
]

# Each configure preset: its name, what it builds (None for a hidden one),
# what it inherits, its cache variables, its toolchain, the environment that
# configuring, building and testing it need, and the steps of its workflow
# after configuring.
CONFIGURE = [
    ("base", None, None, {"CMAKE_EXPORT_COMPILE_COMMANDS": "ON"}, None, None, ()),
    ("strict", None, "base", {"CMAKE_COMPILE_WARNING_AS_ERROR": "ON", "STACK_ARRAY_BUILD_TESTS": "ON"}, None, None,
     ()),
    ("dev", "Debug build with warnings as errors and library assertions, benchmarks built", "strict",
     {"CMAKE_BUILD_TYPE": "Debug", "STACK_ARRAY_LIBRARY_ASSERTIONS": "ON", "STACK_ARRAY_BUILD_BENCHMARKS": "ON"},
     None, None, TESTS),
    ("release", "Optimised, hardened program with the C++ runtime linked in; needs only a compiler", "base",
     {"CMAKE_BUILD_TYPE": "Release", "STACK_ARRAY_STATIC_RUNTIME": "ON", "STACK_ARRAY_HARDEN": "ON",
      "STACK_ARRAY_BUILD_TESTS": "OFF"}, None, None, ("build",)),
    ("portable", "Fully static, hardened program for any x86-64 Linux, tested and archived", "strict",
     {"CMAKE_BUILD_TYPE": "Release", "STACK_ARRAY_FULLY_STATIC": "ON", "STACK_ARRAY_HARDEN": "ON"}, None, None,
     PACKAGED),
    ("asan-ubsan", "Debug build under AddressSanitizer and UndefinedBehaviorSanitizer", "dev",
     {"STACK_ARRAY_SANITIZE": "ON"}, None, None, TESTS),
    ("clang", "Optimised build of everything with clang++ and warnings as errors", "strict",
     {"CMAKE_CXX_COMPILER": "clang++", "CMAKE_BUILD_TYPE": "Release", "STACK_ARRAY_BUILD_BENCHMARKS": "ON"}, None,
     None, TESTS),
    ("fuzz", "The reader's libFuzzer targets, with ASan and UBSan, built by clang++", "strict",
     {"CMAKE_CXX_COMPILER": "clang++", "CMAKE_BUILD_TYPE": "RelWithDebInfo", "STACK_ARRAY_BUILD_TESTS": "OFF",
      "STACK_ARRAY_BUILD_FUZZERS": "ON"}, None, None, TESTS),
    ("coverage", "Debug build instrumented for line and branch coverage, by g++", "strict",
     {"CMAKE_CXX_COMPILER": "g++", "CMAKE_BUILD_TYPE": "Debug", "STACK_ARRAY_COVERAGE": "ON"}, None, None, TESTS),
    ("bench", "The release build with the benchmarks and without the tests", "release",
     {"STACK_ARRAY_BUILD_BENCHMARKS": "ON"}, None, None, ("build",)),
    ("cross", None, "strict", {"CMAKE_BUILD_TYPE": "Release", "STACK_ARRAY_LIBRARY_ASSERTIONS": "ON"}, None, None,
     ()),
    *[(f"cross-{machine}", under_qemu(what), "cross", None, toolchain(target), None, TESTS)
      for machine, what, target in QEMU_MACHINES],
    # Tested as each processor of X86_64_PROCESSORS, below.
    ("cross-x86_64", "The program and its tests for x86-64, optimised, run under qemu-x86_64 as the processor that "
     "QEMU_CPU names", "cross", None, toolchain("x86_64-emulated"), None, ()),
    ("portable-aarch64", "The portable program for 64-bit Arm Linux, tested under qemu-user and archived",
     "portable", None, toolchain("aarch64-linux-gnu"), None, PACKAGED),
    ("portable-riscv64", "The portable program for 64-bit RISC-V Linux, tested under qemu-user and archived",
     "portable", None, toolchain("riscv64-linux-gnu"), None, PACKAGED),
    ("cross-mingw64", "The program for 64-bit Windows, built by Debian's mingw-w64 cross compiler, tested under wine "
     "and zipped", "cross", None, toolchain("x86_64-w64-mingw32"), None, PACKAGED),
    ("cross-wasm32", "The program as WebAssembly, built by Debian's Emscripten and tested under Node.js", "cross",
     None, toolchain("wasm32-emscripten"), None, TESTS),
    ("web", "The web page: the program as the page's WebAssembly module, tested in headless Chromium and zipped",
     "cross-wasm32", {"STACK_ARRAY_WEB_PAGE": "ON", "STACK_ARRAY_BUILD_TESTS": "ON"}, None, None, PACKAGED),
    ("page", "The web page alone, without its browser suite: the site and its ZIP", "web",
     {"STACK_ARRAY_BUILD_TESTS": "OFF"}, None, None, ("build", "package")),
]

# The x86-64 processors that cross-x86_64 is tested as, under qemu-x86_64:
# each a workflow of its own, with the scan its reader must choose there.
X86_64_PROCESSORS = [
    ("nehalem", "Nehalem", "16_byte_lanes"),
    ("sandybridge", "SandyBridge,-x2apic,-tsc-deadline", "16_byte_lanes"),
    ("haswell", "Haswell,-x2apic,-tsc-deadline,-pcid,-hle,-invpcid,-rtm", "32_byte_lanes"),
    ("haswell-without-xsave", "Haswell,-x2apic,-tsc-deadline,-pcid,-hle,-invpcid,-rtm,-xsave", "16_byte_lanes"),
]

# What a test preset runs of its build, where it is not everything.
TEST_FILTERS = {"coverage": "unit|e2e|coverage"}


def presets():
    configure, build, test, package, workflow = [], [], [], [], []
    for name, display, inherits, cache, toolchain_file, environment, steps in CONFIGURE:
        preset = {"name": name}
        if display is None:
            preset["hidden"] = True
        else:
            preset["displayName"] = display
        if name == "base":
            preset.update({"generator": "Ninja", "binaryDir": "${sourceDir}/build/${presetName}"})
        for key, value in (("inherits", inherits), ("cacheVariables", cache), ("toolchainFile", toolchain_file),
                           ("environment", environment)):
            if value is not None:
                preset[key] = value
        configure.append(preset)
        if display is None:
            continue
        build.append({"name": name, "configurePreset": name, **({"environment": environment} if environment else {})})
        if "test" in steps:
            tested = {"name": name, "configurePreset": name}
            if name == "dev":
                tested.update({"output": {"outputOnFailure": True, "outputJUnitFile": "test-results.xml",
                                          "shortProgress": True}, "execution": {"noTestsAction": "error"}})
            else:
                tested = {"name": name, "inherits": "dev", "configurePreset": name}
            if name in TEST_FILTERS:
                tested["filter"] = {"include": {"label": TEST_FILTERS[name]}}
            if environment:
                tested["environment"] = environment
            test.append(tested)
        if "package" in steps:
            package.append({"name": name, "configurePreset": name})
        if steps:
            workflow.append({"name": name, "steps": [{"type": "configure", "name": name}] +
                             [{"type": step, "name": name} for step in steps]})
    test.insert(1, {"name": "memcheck", "inherits": "dev", "filter": {"include": {"label": "memcheck"}}})
    for processor, qemu_cpu, scan in X86_64_PROCESSORS:
        name = f"cross-x86_64-{processor}"
        test.append({"name": name, "inherits": "dev", "configurePreset": "cross-x86_64",
                     "environment": {"QEMU_CPU": qemu_cpu, "STACK_ARRAY_EXPECTED_SCAN": scan}})
        workflow.append({"name": name, "steps": [{"type": "configure", "name": "cross-x86_64"},
                                                 {"type": "build", "name": "cross-x86_64"},
                                                 {"type": "test", "name": name}]})
    return {"version": 6, "cmakeMinimumRequired": {"major": 3, "minor": 25, "patch": 0},
            "configurePresets": configure, "buildPresets": build, "testPresets": test,
            "packagePresets": package, "workflowPresets": workflow}


# The workflows of each group that scripts run, from the tables above.
GROUPS = {
    "qemu-user": [f"cross-{machine}" for machine, _, _ in QEMU_MACHINES],
    "x86_64-processors": [f"cross-x86_64-{processor}" for processor, _, _ in X86_64_PROCESSORS],
    "releases": [name for name, display, _, _, _, _, steps in CONFIGURE if display and steps == PACKAGED],
}


def main():
    text = json.dumps(presets(), indent=2) + "\n"
    if sys.argv[1:] == ["--check"]:
        if PRESETS_FILE.read_text() != text:
            sys.exit(f"{PRESETS_FILE.name} is not what cmake/presets.py gives: change the table there, and run it")
        contributing = CONTRIBUTING_FILE.read_text()
        unnamed = [name for group in GROUPS.values() for name in group
                   if f"--preset {name}" not in contributing and f"`{name}`" not in contributing]
        if unnamed:
            sys.exit(f"{CONTRIBUTING_FILE.name} does not name the workflows {', '.join(unnamed)}")
        print(f"{PRESETS_FILE.name} is what cmake/presets.py gives, and {CONTRIBUTING_FILE.name} names each machine")
    elif len(sys.argv) == 3 and sys.argv[1] == "--list" and sys.argv[2] in GROUPS:
        print("\n".join(GROUPS[sys.argv[2]]))
    elif sys.argv[1:]:
        sys.exit(__doc__)
    else:
        PRESETS_FILE.write_text(text)


main()
