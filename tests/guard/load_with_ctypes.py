"""A protected shared library loaded by Python's ctypes, a process that does
not link the check library: the branded library loads and reads its own user
data; a copy with one changed byte stops the process at its load with the
guard's line and exit code 3.

    python3 load_with_ctypes.py LIBRARY USER_DATA
"""
import os
import shutil
import subprocess
import sys
import tempfile

LOAD = (
    "import ctypes, sys\n"
    "lib = ctypes.CDLL(sys.argv[1])\n"
    "lib.pylib_user_data.restype = ctypes.c_char_p\n"
    "print(lib.pylib_user_data().decode())\n"
)


def load(path):
    return subprocess.run([sys.executable, "-c", LOAD, path],
                          capture_output=True, text=True, check=False)


def expect(what, got, wanted):
    if got != wanted:
        sys.exit(f"{what}: got {got!r}, wanted {wanted!r}")


def main():
    library, user_data = sys.argv[1], sys.argv[2]
    run = load(library)
    expect("branded: exit code", run.returncode, 0)
    expect("branded: output", run.stdout, user_data + "\n")
    expect("branded: errors", run.stderr, "")

    with tempfile.TemporaryDirectory() as folder:
        changed = os.path.join(folder, os.path.basename(library))
        shutil.copyfile(library, changed)
        with open(changed, "r+b") as f:
            data = f.read()
            at = data.find(user_data.encode())
            if at < 0:
                sys.exit("the user data is not in the library's file")
            f.seek(at)
            f.write(bytes([data[at] ^ 0x20]))
        run = load(changed)
        expect("changed: exit code", run.returncode, 3)
        expect("changed: output", run.stdout, "")
        expect("changed: errors", run.stderr,
               f"{changed}: self-check failed: Check Value error\n")
    print("ok")


main()
