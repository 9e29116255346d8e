// The copy command on the entry under the cursor.
#include "fileops/w_copy.h"
#include "fileops/w_copy_internal.h"

namespace kx {

namespace {

// The directory's name as a source: ".." stands for the panel's own
// directory.
std::string sourceDirectory(const CopyEntryRequest& request) {
  if (request.withSubdirectories || request.name == ".." || request.name == ".") return request.panelDir;
  return withTrailingSlash(request.panelDir) + request.name;
}

CopyEntryResult copyDirectory(CopyRun& run, const CopyEntryRequest& request, const TreeCopier& copyTree) {
  CopyEntryResult out;
  std::string mask = "*.*";
  if (!run.dialogs().inputLine("Maske :", mask, 80)) return out;
  Answer tree = run.dialogs().ask(" Wollen Sie Unterverzeichnissen mit kopieren ? ", true);
  if (tree == Answer::Cancel) return out;
  std::string pattern = withTrailingSlash(sourceDirectory(request)) + mask;
  std::string target = withTrailingSlash(request.target);
  out.target = target;
  if (tree == Answer::No) {
    run.setEaCopy(true);
    out.copied = true;
    out.result = copyFiles(run, pattern, target, COPY_INTO_DIRECTORY | COPY_ASK_OVERWRITE);
    return out;
  }
  std::string source = parentPath(pattern);
  bool caseBlind = run.policy().caseBlindNames;
  if (targetInsideSource(source, target, caseBlind)) {
    std::string shownSource = caseBlind ? asciiLower(withTrailingSlash(source)) : withTrailingSlash(source);
    std::string shownTarget = caseBlind ? asciiLower(target) : target;
    run.dialogs().message(" Zyklische Kopie nicht möglich ! ");
    run.dialogs().message(shownSource + " -> " + shownTarget);
    return out;
  }
  if (!copyTree) return out;
  run.setEaCopy(true);
  out.copied = true;
  // The walker reads the directory relative to the current one (the
  // panel's), so that the copy holds the directory's own name below the
  // target; the panel itself is the mask alone.
  std::string relative = request.withSubdirectories                      ? mask
                         : (request.name == ".." || request.name == ".") ? "./" + mask
                                                                         : request.name + "/" + mask;
  out.result = copyTree(run, relative, target);
  return out;
}

}  // namespace

CopyEntryResult copyEntry(CopyRun& run, const CopyEntryRequest& request, const TreeCopier& copyTree) {
  if (request.isDirectory || request.withSubdirectories) return copyDirectory(run, request, copyTree);
  CopyEntryResult out;
  std::string name = request.name;
  if (!run.dialogs().inputLine("Neuer Name :", name, 80) || name.empty()) return out;
  std::string dir = request.panelDir;
  std::string source = request.name;
  if (request.fetchFile && !request.fetchFile(dir, source)) return out;
  out.target = withTrailingSlash(request.target) + name;
  run.setEaCopy(true);
  out.copied = true;
  out.result = copyFiles(run, withTrailingSlash(dir) + source, out.target, COPY_ASK_OVERWRITE);
  return out;
}

}  // namespace kx
