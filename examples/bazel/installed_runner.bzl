# The harness from an installed prefix (cmake --install BUILD --prefix PREFIX): /usr/local
# unless --repo_env=RUNNER_PREFIX=PREFIX names another.

def _installed_runner_impl(ctx):
    prefix = ctx.os.environ.get("RUNNER_PREFIX", ctx.attr.prefix)
    for part in ["include/runner", "lib"]:
        if not ctx.path(prefix + "/" + part).exists:
            fail("%s/%s is missing: install the harness there or name its prefix with --repo_env=RUNNER_PREFIX=PREFIX" % (prefix, part))
    ctx.symlink(prefix + "/include", "include")
    ctx.symlink(prefix + "/lib", "lib")
    ctx.symlink(ctx.attr.build_file, "BUILD.bazel")

installed_runner = repository_rule(
    implementation = _installed_runner_impl,
    attrs = {
        "prefix": attr.string(default = "/usr/local"),
        "build_file": attr.label(allow_single_file = True, mandatory = True),
    },
    environ = ["RUNNER_PREFIX"],
    local = True,
)
