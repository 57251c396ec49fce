// Run before rada.js starts: the program's name in its messages is the launcher's, as the
// desktop rada's is its own (argv[0]).
if (typeof process !== "undefined" && process.env && process.env.RADA_PROGRAM) {
  Module["thisProgram"] = process.env.RADA_PROGRAM;
}
