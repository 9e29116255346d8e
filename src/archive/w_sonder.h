// The external archive programs: the definition file that names them per
// kind of archive, and running them to extract members into a private
// directory, to unpack a whole archive, to pack files and to delete
// members. Programs are run by their argument vectors, never through a
// shell, and names are passed so that no name can become an option or a
// wildcard of the archiver.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kx {

class Dialogs;

inline constexpr size_t ARCHIVER_PROGRAM_CAPACITY = 254;
inline constexpr size_t ARCHIVER_OPTION_CAPACITY = 49;
inline constexpr int ARCHIVER_SLOTS = 8;
inline constexpr size_t ARCHIVER_LINE_LIMIT = 199;

// The eight text slots of one archiver's definition.
struct ArchiverDef {
  std::array<std::string, ARCHIVER_SLOTS> slots;
  const std::string& packer() const { return slots[0]; }
  const std::string& unpacker() const { return slots[1]; }
  const std::string& packOptions() const { return slots[2]; }
  const std::string& deleteOptions() const { return slots[3]; }
  const std::string& extractOptions() const { return slots[4]; }
};

// The definition file beside the setup file: its extension replaced by
// ".ASE" (empty when no setup file is known).
std::string archiverDefinitionFile(const std::string& setupPath);

// Clears def and fills it from the section of definitionFile that serves
// the extension of archiveName. 0, or -1 when the file is missing ("File
// %s fehlt"); errors in lines are shown and passed over.
int loadArchiverDef(const std::string& definitionFile, const std::string& archiveName, ArchiverDef& def,
                    Dialogs& dialogs);

// What an archiver is asked to do.
enum class ArchiverTask { Extract, Pack, Delete };

// The argument vector for running def's program on archive with names: the
// options split at blanks, then the archive and the names, with what the
// program needs so that a name is taken as exactly that name.
std::vector<std::string> archiverArguments(const ArchiverDef& def, ArchiverTask task,
                                           const std::string& archive, const std::vector<std::string>& names);

// A private directory (mode 0700) for extracted members; it is removed with
// everything in it when the object goes.
class ExtractionDirectory {
 public:
  // Null when no directory can be made (the message is shown).
  static std::unique_ptr<ExtractionDirectory> create(Dialogs& dialogs);
  ~ExtractionDirectory();
  ExtractionDirectory(const ExtractionDirectory&) = delete;
  ExtractionDirectory& operator=(const ExtractionDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  explicit ExtractionDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Removes path and everything below it without following any link.
int removeTreeQuietly(const std::string& path);

// The full path of member inside directory when it is a regular file that
// lies there (no "..", no link on the way); empty otherwise.
std::string extractedMemberPath(const std::string& directory, const std::string& member);

// Extracts member of the archive into dir; on success extractedPath holds
// the extracted file. 0, or non-zero (the message is shown: the program's
// failure, or " Fehler beim Extrahieren der Datei %s ").
int extractMember(const ArchiverDef& def, const std::string& archive, const std::string& member,
                  const ExtractionDirectory& dir, std::string& extractedPath, Dialogs& dialogs);

// Unpacks the whole archive into targetDirectory.
int unpackArchive(const ArchiverDef& def, const std::string& archive, const std::string& targetDirectory,
                  Dialogs& dialogs);

// Packs files (relative to workingDirectory) into archive.
int packFiles(const ArchiverDef& def, const std::string& archive, const std::vector<std::string>& files,
              const std::string& workingDirectory, Dialogs& dialogs);

// Deletes members from archive.
int deleteMembers(const ArchiverDef& def, const std::string& archive, const std::vector<std::string>& members,
                  Dialogs& dialogs);

}  // namespace kx
