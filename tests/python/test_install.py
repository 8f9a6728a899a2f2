"""The two ways to install the module, each into a folder of its own: cmake --install of the
build into a prefix, under the interpreter's platform library folder there, and pip from a copy
of the sources in a fresh virtual environment that sees the system's packages."""

import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig

import pytest

from conftest import SOURCE

CHECK = ("import erlang_lines, sys; assert erlang_lines.lines(0.01, 10) == 18; "
         "print(erlang_lines.__version__, erlang_lines.__file__)")


def run(*args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, timeout=1500, **kwargs)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    return done.stdout


def test_cmake_install_puts_the_package_in_the_platform_library_folder(tmp_path):
    build = os.environ.get("ERLANG_LINES_BUILD")
    if not build:
        pytest.skip("ERLANG_LINES_BUILD names no build folder to install from")
    prefix = tmp_path / "prefix"
    run("cmake", "--install", build, "--component", "python", "--prefix", str(prefix))
    scheme = sysconfig.get_default_scheme()
    platlib = pathlib.Path(sysconfig.get_path("platlib", scheme, {"base": "/@", "platbase": "/@"}))
    relative = platlib.relative_to("/@")
    if scheme == "posix_local" and relative.parts[0] == "local":
        relative = relative.relative_to("local")
    folder = prefix / relative
    assert folder.name in ("dist-packages", "site-packages")
    assert sorted(p.name.split(".")[0] for p in (folder / "erlang_lines").iterdir()) == [
        "__init__", "__init__", "_calls", "_core", "py"]
    env = dict(os.environ, PYTHONPATH=str(folder))
    out = run(sys.executable, "-c", CHECK, env=env, cwd=tmp_path)
    assert str(folder) in out


def test_pip_builds_and_installs_it_in_a_fresh_virtual_environment(tmp_path):
    if shutil.which("cmake") is None:
        pytest.skip("cmake is not installed")
    # A copy of the sources as a clone has them, without any build folder in it.
    listed = run("git", "-C", str(SOURCE), "ls-files", "--cached", "--others", "--exclude-standard",
                 "-z").split("\0")
    copy = tmp_path / "erlang-lines"
    for name in filter(None, listed):
        source = SOURCE / name
        if source.is_file():
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, copy / name)
    venv = tmp_path / "venv"
    run("/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv))
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["CMAKE_BUILD_PARALLEL_LEVEL"] = "3"
    run(str(venv / "bin" / "pip"), "install", "--no-index", "--no-build-isolation", str(copy),
        env=env, cwd=tmp_path)
    out = run(str(venv / "bin" / "python"), "-c", CHECK, env=env, cwd=tmp_path)
    version, where = out.split()
    assert where.startswith(str(venv)) and "site-packages" in where
    assert (pathlib.Path(where).parent / "__init__.pyi").is_file()
    project = (SOURCE / "CMakeLists.txt").read_text()
    assert f"project(erlang-lines VERSION {version} " in project
