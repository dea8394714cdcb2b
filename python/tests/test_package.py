"""The package around the core: from the wrong interpreter it names the right
one; help() explains the entries; the type stubs declare what the package has."""

import ast
import builtins
import inspect
import os
import re
import shutil
import subprocess
import sys

import pytest

import fragtraj



def test_another_interpreter_is_told_which_one_to_use(tmp_path):
    package = os.path.dirname(fragtraj.__file__)
    copy = tmp_path / "fragtraj"
    shutil.copytree(package, copy)
    info = copy / "_build_info.py"
    info.write_text(re.sub(r'base_prefix = ".*"', 'base_prefix = "/elsewhere"', info.read_text()))
    result = subprocess.run([sys.executable, "-c", "import fragtraj"], capture_output=True,
                            text=True, env={**os.environ, "PYTHONPATH": str(tmp_path)})
    assert result.returncode != 0
    last = result.stderr.strip().splitlines()[-1]
    from fragtraj import _build_info
    assert last.startswith("ImportError: fragtraj was built for " + _build_info.executable)
    assert sys.executable in last


def test_install_puts_the_package_where_the_interpreter_looks(tmp_path):
    build = os.environ.get("FRAGTRAJ_BUILD_DIR")
    if not build:
        pytest.skip("FRAGTRAJ_BUILD_DIR does not name the build tree")
    subprocess.run(["cmake", "--install", build], check=True, capture_output=True,
                   env={**os.environ, "DESTDIR": str(tmp_path)})
    (core,) = tmp_path.rglob("fragtraj/_core*.so")
    folder = os.path.dirname(os.path.dirname(core))
    installed_for = "/" + os.path.relpath(folder, tmp_path)
    probe = subprocess.run([sys.executable, "-c", "import sys; print(repr(sys.path))"],
                           capture_output=True, text=True, check=True,
                           env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"})
    assert installed_for in eval(probe.stdout)
    ran = subprocess.run([sys.executable, "-c", "import fragtraj; print(fragtraj.__file__, "
                          "fragtraj.run(**fragtraj.example_case()).range)"],
                         capture_output=True, text=True, check=True,
                         env={**os.environ, "PYTHONPATH": folder})
    assert ran.stdout.split() == [os.path.join(folder, "fragtraj", "__init__.py"), "625.27"]


def test_install_to_a_prefix_is_found_from_a_clean_environment(tmp_path):
    build = os.environ.get("FRAGTRAJ_BUILD_DIR")
    if not build:
        pytest.skip("FRAGTRAJ_BUILD_DIR does not name the build tree")
    # The user's own prefix, given at install time: the interpreter's user
    # site finds the package there with nothing set, and the package its
    # program in the prefix's bin.
    home = tmp_path / "home"
    prefix = home / ".local"
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                   capture_output=True)
    clean = {"HOME": str(home), "PATH": "/usr/bin:/bin"}
    ran = subprocess.run([sys.executable, "-c", "import fragtraj; from fragtraj import _program; "
                          "print(fragtraj.__file__); print(_program.find_program()); "
                          "print(fragtraj.run(**fragtraj.example_case()).range)"],
                         capture_output=True, text=True, env=clean, cwd=tmp_path)
    assert ran.returncode == 0, ran.stderr
    short = f"python{sys.version_info.major}.{sys.version_info.minor}"
    assert ran.stdout.split() == [
        str(prefix / "lib" / short / "site-packages" / "fragtraj" / "__init__.py"),
        str(prefix / "bin" / "fragtraj"), "625.27"]


def test_help_explains_entries_units_and_results():
    for function in (fragtraj.run, fragtraj.table, fragtraj.batch):
        assert "Parameters\n    ----------" in function.__doc__
    for words in ("launch_x", "degrees", "mm Hg", "kg/m^3", "on_fault", "time_of_flight",
                  "double rounding"):
        assert words in fragtraj.run.__doc__
    assert "m/s" in fragtraj.Result.terminal_speed.__doc__


def test_the_type_stubs_declare_every_public_name_with_its_parameters():
    stubs = ast.parse(open(os.path.join(os.path.dirname(fragtraj.__file__), "__init__.pyi"),
                           encoding="utf-8").read())
    declared = {}
    for node in stubs.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            declared[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            declared[node.target.id] = node
        elif isinstance(node, ast.Assign):
            declared.update((target.id, node) for target in node.targets)
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            declared.update((alias.asname or alias.name, node) for alias in node.names)
    assert set(fragtraj.__all__) <= set(declared)
    # Every name an annotation uses is defined: a stub missing its imports
    # types nothing at all.
    types = [n.annotation for n in ast.walk(stubs) if isinstance(n, (ast.AnnAssign, ast.arg))
             and n.annotation is not None]
    types += [n.returns for n in ast.walk(stubs) if isinstance(n, ast.FunctionDef) and n.returns]
    types += [n.value for n in stubs.body if isinstance(n, ast.Assign)]  # the aliases
    types += [base for n in ast.walk(stubs) if isinstance(n, ast.ClassDef) for base in n.bases]
    used = {node.id for t in types for node in ast.walk(t) if isinstance(node, ast.Name)}
    assert used - set(declared) - set(dir(builtins)) == set()

    def parameters(function):  # (name, kind) as inspect.signature gives them
        arguments = function.args
        kinds = [(arguments.posonlyargs, "POSITIONAL_ONLY"),
                 (arguments.args, "POSITIONAL_OR_KEYWORD"),
                 ([arguments.vararg] if arguments.vararg else [], "VAR_POSITIONAL"),
                 (arguments.kwonlyargs, "KEYWORD_ONLY"),
                 ([arguments.kwarg] if arguments.kwarg else [], "VAR_KEYWORD")]
        return [(a.arg, kind) for group, kind in kinds for a in group if a.arg != "self"]

    functions = [(name, node, getattr(fragtraj, name)) for name, node in declared.items()
                 if isinstance(node, ast.FunctionDef)]
    for name, node in declared.items():  # and the methods written in Python
        if isinstance(node, ast.ClassDef):
            for method in node.body:
                real = inspect.getattr_static(getattr(fragtraj, name), getattr(method, "name", ""),
                                              None)
                if isinstance(method, ast.FunctionDef) and inspect.isfunction(real):
                    functions.append((f"{name}.{method.name}", method, real))
    for name, node, real in functions:
        signature = inspect.signature(real)
        expected = [(p.name, p.kind.name) for p in signature.parameters.values()
                    if p.name != "self"]
        assert parameters(node) == expected, name
