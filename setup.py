"""The package's build: the project's CMake build of the module (the same libraries as the
program's), whose package folder is then what setuptools installs. The version is the project's,
read from CMakeLists.txt."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(erlang-lines VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Builds the module's target with CMake for this interpreter and puts it in the package."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DERLANG_LINES_PYTHON=ON", "-DERLANG_LINES_TESTS=OFF",
                        "-DERLANG_LINES_BENCHMARKS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                       check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "erlang_lines_python",
                        "-j", jobs], check=True)
        built = next((build / "python" / "erlang_lines").glob("_core*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, target)


setup(version=version(),
      ext_modules=[Extension("erlang_lines._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      package_data={"erlang_lines": ["__init__.pyi", "py.typed"]})
