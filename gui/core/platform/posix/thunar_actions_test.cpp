/*
 * Checks, byte for byte, how Quarrin's action is put into, found in and taken out of the text of
 * Thunar's uca.xml. The first test chains the three: what WithThunarAction writes is searched by
 * FindThunarAction, then handed to WithoutThunarAction. Files that do not parse must give the same
 * error, with its line number, from merging and from finding. The last test looks at the text
 * ThunarAction builds, which the others insert as a ready block.
 */
#include "thunar_actions.h"

#include <gtest/gtest.h>

#include "linux_entry_files.h"

namespace qarn::gui {
namespace {

// Thunar's own save: its header (attributes in this order), one action a
// block, no indentation of <action>.
const std::string kThunarHeader = "<?xml encoding=\"UTF-8\" version=\"1.0\"?>\n";
// The references in this action and the next (&#246;, &amp;, &gt;) have to come through as
// written. A merge that parsed the XML and wrote it out anew could turn &#246; into the plain
// letter.
const std::string kTerminal =
    "<action>\n"
    "\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n"
    "\t<name xml:lang=\"de\">Terminal hier &#246;ffnen</name>\n"
    "\t<unique-id>1571672198541498-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example for a custom action</description>\n"
    "\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n"
    "\t<directories/>\n"
    "</action>\n";
const std::string kSearch =
    "<action>\n"
    "\t<icon>system-search</icon>\n"
    "\t<name>Search &amp; find</name>\n"
    "\t<unique-id>1571672198541498-2</unique-id>\n"
    "\t<command>catfish --path=%f &gt;/dev/null</command>\n"
    "\t<description>Search for files</description>\n"
    "\t<patterns>*</patterns>\n"
    "\t<directories/>\n"
    "</action>\n";
// Both texts end at their closing tag without a line break, so the cases add one where it is
// wanted. They differ only in the program's path, which tells a replaced action from one left as
// it was.
const std::string kOld = ThunarAction("/opt/old copy/qarng");
const std::string kNew = ThunarAction("/opt/it's & <new>/qarng");

TEST(ThunarActions, MergesQuarrinsActionIntoTheUsersFile) {
  struct Case {
    const char* name;
    std::string file, merged;
  };
  // A first merge goes in just before the closing tag and its indentation; a later one takes the
  // place of the first action of ours. In the case with references, &#x2D; and &#45; both read as
  // a hyphen, which makes the id quarrin-folder-context-menu.
  const std::vector<Case> cases = {
      {"other actions: ours comes last",
       kThunarHeader + "<actions>\n" + kTerminal + kSearch + "</actions>\n",
       kThunarHeader + "<actions>\n" + kTerminal + kSearch + kNew + "\n</actions>\n"},
      {"our old action: replaced where it is",
       kThunarHeader + "<actions>\n" + kTerminal + kOld + "\n" + kSearch + "</actions>\n",
       kThunarHeader + "<actions>\n" + kTerminal + kNew + "\n" + kSearch + "</actions>\n"},
      {"ours twice: the second goes",
       kThunarHeader + "<actions>\n" + kOld + "\n" + kTerminal + kOld + "\n</actions>\n",
       kThunarHeader + "<actions>\n" + kNew + "\n" + kTerminal + "</actions>\n"},
      // A comment, a doctype and CDATA are kept; our id inside a comment or
      // outside <unique-id> is not our action.
      {"comments and the like",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE actions [ <!ENTITY x \"y\"> ]>\n"
       "<!-- my actions -->\n<actions>\n"
       "<!-- <action><unique-id>quarrin-folder-context-menu</unique-id></action> -->\n" +
           kTerminal +
           "<action><name><![CDATA[quarrin-folder-context-menu <odd>]]></name>"
           "<unique-id>7</unique-id></action>\n"
           "  </actions>\n<!-- end -->\n",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE actions [ <!ENTITY x \"y\"> ]>\n"
       "<!-- my actions -->\n<actions>\n"
       "<!-- <action><unique-id>quarrin-folder-context-menu</unique-id></action> -->\n" +
           kTerminal +
           "<action><name><![CDATA[quarrin-folder-context-menu <odd>]]></name>"
           "<unique-id>7</unique-id></action>\n" +
           kNew + "\n  </actions>\n<!-- end -->\n"},
      // The id is compared as XML reads it, references and CDATA resolved.
      {"our id written with references",
       "<actions><action><unique-id>quarrin&#x2D;folder-<![CDATA[context]]>&#45;menu</unique-id>"
       "</action></actions>",
       "<actions>" + kNew + "</actions>"},
      {"on one line", "<actions>" + kTerminal + "</actions>",
       "<actions>" + kTerminal + kNew + "\n</actions>"},
      {"an empty list", "<actions/>\n", "<actions>\n" + kNew + "\n</actions>\n"},
      {"our id deeper down is not ours",
       "<actions>\n<action><x><unique-id>quarrin-folder-context-menu</unique-id></x></action>\n"
       "</actions>\n",
       "<actions>\n<action><x><unique-id>quarrin-folder-context-menu</unique-id></x></action>\n" +
           kNew + "\n</actions>\n"},
  };
  for (const Case& c : cases) {
    std::string merged;
    ASSERT_TRUE(WithThunarAction(c.file, kNew, merged).ok()) << c.name;
    EXPECT_EQ(merged, c.merged) << c.name;
    std::optional<std::string> found;
    ASSERT_TRUE(FindThunarAction(merged, found).ok()) << c.name;
    EXPECT_EQ(found, kNew) << c.name;

    // Removing ours leaves the others; from a file that had none of ours it
    // gives back the very bytes it was.
    std::string rest;
    ASSERT_TRUE(WithoutThunarAction(merged, rest).ok()) << c.name;
    // found still holds kNew from the check above, so FindThunarAction has to empty it when no
    // action of ours is left.
    ASSERT_TRUE(FindThunarAction(rest, found).ok()) << c.name;
    EXPECT_EQ(found, std::nullopt) << c.name;
    std::optional<std::string> before;
    ASSERT_TRUE(FindThunarAction(c.file, before).ok()) << c.name;
    // Two kinds of file cannot come back unchanged: one that already had our action, which goes as
    // well, and <actions/>, which the merge rewrote as a pair of tags.
    if (!before && c.file.find("<actions/>") == std::string::npos) {
      EXPECT_EQ(rest, c.file) << c.name;
    }
  }
}

TEST(ThunarActions, RemovingKeepsEveryOtherByte) {
  // The first action of ours has its line to itself, so the two blanks before it and the line
  // break after it go too. The second is followed by the closing tag on the same line, so only the
  // action is cut.
  const std::string file = kThunarHeader + "<actions>\n" + kTerminal + "  " + kOld + "\n" +
                           kSearch + kOld + "</actions>\n";
  std::string rest;
  ASSERT_TRUE(WithoutThunarAction(file, rest).ok());
  // An action on lines of its own takes them; one that shares a line leaves it.
  EXPECT_EQ(rest, kThunarHeader + "<actions>\n" + kTerminal + kSearch + "</actions>\n");
  EXPECT_EQ(rest.find("quarrin"), std::string::npos);

  // XdgContextMenuStore::RemoveThunarAction relies on this equality: when there are no system
  // actions, it deletes the user's file only if the rest matches NewThunarActionsFile({}) exactly.
  ASSERT_TRUE(WithoutThunarAction(NewThunarActionsFile(kNew), rest).ok());
  EXPECT_EQ(rest, NewThunarActionsFile({}));
}

TEST(ThunarActions, AFileThatIsNotXmlIsNeverRewritten) {
  struct Case {
    const char* name;
    std::string file, error;
  };
  const std::vector<Case> cases = {
      {"empty", "", "line 1: there is no <actions> element"},
      {"not closed", "<actions>\n" + kTerminal, "line 13: <actions> is not closed"},
      {"crossed", "<actions>\n<action><name>x</action></name>\n</actions>\n",
       "line 2: </action> closes <name>"},
      {"unknown reference", "<actions>\n<action><name>a&nbsp;b</name></action>\n</actions>",
       "line 2: &nbsp; is no known reference"},
      {"bare ampersand", "<actions><action><command>a && b</command></action></actions>",
       "line 1: a \"&\" that starts no reference"},
      {"other root", "<?xml version=\"1.0\"?>\n<menu>\n</menu>\n",
       "line 2: the outermost element is <menu>, not <actions>"},
      {"text after the root", "<actions/>\nstray", "line 2: text outside the <actions> element"},
      {"comment not closed", "<actions>\n<!-- ", "line 2: a comment is not closed"},
      {"attribute not quoted", "<actions>\n<action a=b></action></actions>",
       "line 2: an attribute value of <action> is not quoted"},
      {"a second root", "<actions/><actions/>", "line 1: <actions> after the <actions> element"},
  };
  for (const Case& c : cases) {
    std::string merged = "untouched";
    EXPECT_EQ(WithThunarAction(c.file, kNew, merged).error, c.error) << c.name;
    std::optional<std::string> found;
    EXPECT_EQ(FindThunarAction(c.file, found).error, c.error) << c.name;

    // Nothing of ours can be in it: a removal leaves it as it is. With our
    // id in it, the removal cannot tell what to take and refuses.
    std::string rest;
    ASSERT_TRUE(WithoutThunarAction(c.file, rest).ok()) << c.name;
    EXPECT_EQ(rest, c.file) << c.name;
    // rfind from position 0 matches only at the very start. The rest of the error is left open
    // because the added action can change it: the empty file now has an outermost element.
    EXPECT_EQ(WithoutThunarAction(c.file + kOld, rest).error.rfind("line ", 0), 0u) << c.name;
  }
}

TEST(ThunarActions, TheActionQuotesTheProgramForXmlAndTheShell) {
  struct Case {
    std::string program, command;
  };
  // The path is quoted for the shell first, then escaped for XML. /opt/it's/qarng becomes
  // '/opt/it'\''s/qarng', where the quotes close, an escaped apostrophe follows and the quotes
  // open again; XML then writes each apostrophe as &#39;. Single quotes keep the shell from
  // expanding $HOME and the backticks. The carriage return needs &#13; because an XML parser reads
  // a literal one as a line feed.
  const std::vector<Case> cases = {
      {"/usr/bin/qarng", "&#39;/usr/bin/qarng&#39; %f"},
      {"/opt/it's/qarng", "&#39;/opt/it&#39;\\&#39;&#39;s/qarng&#39; %f"},
      {"/opt/a&b <c> \"d\"/qarng", "&#39;/opt/a&amp;b &lt;c&gt; &quot;d&quot;/qarng&#39; %f"},
      {"/opt/$HOME `id`/qarng", "&#39;/opt/$HOME `id`/qarng&#39; %f"},
      {"/opt/cr\r/qarng", "&#39;/opt/cr&#13;/qarng&#39; %f"},
  };
  for (const Case& c : cases) {
    const std::string action = ThunarAction(c.program);
    EXPECT_NE(action.find("\t<command>" + c.command + "</command>\n"), std::string::npos)
        << c.program << "\n"
        << action;
    EXPECT_NE(action.find("\t<patterns>*</patterns>\n\t<directories/>\n</action>"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace qarn::gui
