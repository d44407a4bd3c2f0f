# Debian's packaged rule sets (bazel-rules-cc and friends) in place of the archives Bazel
# would download, so the workspace builds with no network.

def _debian_rules_cc_impl(ctx):
    result = ctx.execute(["cp", "-R", ctx.attr.path + "/.", "."])
    if result.return_code != 0:
        fail("cannot copy %s (is bazel-rules-cc installed?): %s" % (ctx.attr.path, result.stderr))

    # Debian's rules_cc asks for the C++ toolchain through use_cpp_toolchain(), which the
    # bazel_tools of Debian's Bazel 4 lacks; there a rule names the toolchain type itself.
    for name in ["cc_flags_supplier.bzl", "compiler_flag.bzl"]:
        path = "cc/private/rules_impl/" + name
        text = ctx.read(path)
        text = text.replace(', "use_cpp_toolchain")', ")")
        text = text.replace("use_cpp_toolchain()", '["@bazel_tools//tools/cpp:toolchain_type"]')
        ctx.file(path, text, legacy_utf8 = False)

debian_rules_cc = repository_rule(
    implementation = _debian_rules_cc_impl,
    attrs = {"path": attr.string(default = "/usr/share/bazel/rules/cc")},
    local = True,
)

def debian_rule_sets():
    """Declares the rule sets Bazel's own tools load, from Debian's packages."""
    debian_rules_cc(name = "rules_cc")
    native.local_repository(name = "rules_java", path = "/usr/share/bazel/rules/java")
    native.local_repository(name = "platforms", path = "/usr/share/bazel/tools/platforms")
    native.local_repository(name = "bazel_skylib", path = "/usr/share/bazel/tools/skylib")
