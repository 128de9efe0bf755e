// The line-oriented XML tree: the exact text form, reading back, tolerance of damaged text and
// the lookups model objects use.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/XMLFile.h"
#include "foundation/XMLLines.h"
#include "platform/Convert.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

// Compact form of a tree for comparisons: Name{attr=value;...child{...}}.
std::string Dump(const TQVXMLNode& node)
{
    // Attributes come out before children, so the dump shows the order within both groups but not
    // how they were mixed. It calls itself for each child, which makes it unfit for very deep
    // trees.
    std::string out = node.Name + "{";
    for (uint32_t i = 0; i < node.GetAttributeCount(); ++i)
        out += node.GetAttribute(i)->Name + "=" + node.GetAttribute(i)->Value + ";";
    for (uint32_t i = 0; i < node.GetChildCount(); ++i)
        out += Dump(*node.GetChild(i));
    return out + "}";
}

// Top-level nodes are joined by one blank, so two roots A and B give "A{} B{}" and a file without
// nodes gives an empty string.
std::string Dump(const TXMLFile& file)
{
    std::string out;
    for (uint32_t i = 0; i < file.GetNodeCount(); ++i)
        out += (i ? " " : "") + Dump(*file.GetNode(i));
    return out;
}

// Parses into a fresh TXMLFile, so no lines or nodes of an earlier case can reach the result. It
// matters because loading an empty text falls back on lines the object already has.
std::string ReadBack(const std::string& text)
{
    TXMLFile file;
    file.LoadFromText(text);
    return Dump(file);
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a modifiable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "wyx-linexml-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes the byte order mark and then two bytes for each UTF-16 unit. A character beyond FFFF
// arrives as a surrogate pair and is written as its two units, four bytes. The units are split by
// shifting, so the result does not depend on the byte order of the machine.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        char hi = static_cast<char>(c >> 8);
        char lo = static_cast<char>(c & 0xFF);
        // The braces select the initializer-list constructor, which gives a string of exactly
        // these two characters, even if one of them is NUL.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

}  // namespace

TEST(LineXML, DocumentFixtureReadsAndWritesBackByteForByte)
{
    const std::string path = std::string(WYX_TEST_DATA) + "/line_document.xml";
    std::string original;
    ASSERT_TRUE(ReadFileBytes(path, original));

    TXMLFile file;
    ASSERT_TRUE(file.LoadFromFile(path));
    ASSERT_EQ(file.GetNodeCount(), 2u);
    TQVXMLNode* system = file.GetNode(0);
    EXPECT_EQ(system->Name, "System");
    // The default "?" occurs in neither expected value, so it would reveal a missing attribute.
    // The two trailing blanks belong to the value, and the empty Comment below counts as present.
    EXPECT_EQ(system->GetAttributeValue("Name", "?"), "North ring  ");
    EXPECT_EQ(system->GetAttributeValue("Comment", "?"), "");
    TQVXMLNode* network = system->GetChildByName("Network");
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(network->GetChildCount(), 3u);
    EXPECT_EQ(network->GetChild(0)->GetAttributeValue("Label", ""), " Pier 3 \xE9 east ");
    // The tree hands out the escaped text as it stands. Turning \01\FF\00 into bytes is left to
    // the caller, so the value survives saving unchanged.
    EXPECT_EQ(network->GetChild(0)->GetChildByName("Properties")->GetChild(0)->GetAttributeValue("Value", ""),
              "\\01\\FF\\00");
    EXPECT_EQ(file.GetNodeByName("Settings")->GetAttributeInt("Poll Delay", "0"), 500);

    EXPECT_EQ(file.SaveToText(), original);

    // Saved and loaded again through a real file, the text is still the same.
    TempFolder folder;
    // The text goes through the disk once more, because LoadFromFile also decodes the bytes, which
    // a plain LoadFromText would not exercise.
    ASSERT_TRUE(WriteFileBytesAtomic(folder.File("copy.xml"), file.SaveToText()));
    TXMLFile again;
    ASSERT_TRUE(again.LoadFromFile(folder.File("copy.xml")));
    EXPECT_EQ(again.SaveToText(), original);
    EXPECT_EQ(Dump(again), Dump(file));
}

TEST(LineXML, WriterLaysOutOneTagPerLineWithTabsAndCrLf)
{
    TXMLFile file;
    // A file without nodes writes no text at all, not even a line end.
    EXPECT_EQ(file.SaveToText(), "");

    TQVXMLNode* root = file.AddNode("Root");
    root->AddAttribute("a", "1");
    root->AddChild("Item")->AddEmptyAttribute("b");
    // An attribute is a leaf line one tab deeper than its element, and an empty one still gets its
    // open and close tag. An element without content keeps two separate lines, since open and
    // close tag on one line would read back as an attribute.
    EXPECT_EQ(file.SaveToText(), "<Root>\r\n\t<a>1</a>\r\n\t<Item>\r\n\t\t<b></b>\r\n\t</Item>\r\n</Root>\r\n");
    EXPECT_EQ(file.Lines.Count(), 6) << "Lines keep the indented lines";
    EXPECT_EQ(file.Lines[3], "\t\t<b></b>");
    EXPECT_EQ(root->ToText(), "<Root>\r\n<a>1</a>\r\n<Item>\r\n<b></b>\r\n</Item>\r\n</Root>\r\n")
        << "a single node's text has no indentation";

    // An element without a name writes its content at its parent's level and reads back as the
    // parent's own content.
    TXMLFile nameless;
    TQVXMLNode* parent = nameless.AddNode("P");
    parent->AddAttribute("a", "1");
    TQVXMLNode* anonymous = parent->AddChild("");
    anonymous->AddAttribute("b", "2");
    anonymous->AddChild("C");
    parent->AddChild("D");
    const std::string text = nameless.SaveToText();
    EXPECT_EQ(text, "<P>\r\n\t<a>1</a>\r\n\t<b>2</b>\r\n\t<C>\r\n\t</C>\r\n\t<D>\r\n\t</D>\r\n</P>\r\n");
    // The tree changes shape on the way: b and C now belong directly to P, because the nameless
    // element left no tag behind to mark where it began or ended.
    EXPECT_EQ(ReadBack(text), "P{a=1;b=2;C{}D{}}");
}

TEST(LineXML, WrittenTreesReadBackWithTheSameNamesValuesAndOrder)
{
    struct Case {
        const char* name;
        const char* value;
    };
    // These values would change if the reader trimmed names or values, decoded entities or hex
    // escapes, or took a slash inside a value for a close tag. The texts are kept as they are, so
    // "&amp;" stays five characters.
    const Case cases[] = {
        {"Plain", "value"},
        {"Empty", ""},
        {"Blanks", "  inside and around  "},
        {" Padded name ", "x"},
        {"Tab", "a\tb"},
        {"Ansi\xE9", "\xC4\xD6\xDC \xFF"},
        {"Slash", "a/b//c"},
        {"Entity", "&amp; &lt; \"quoted\" 'single'"},
        {"Escaped", "\\0D\\0A\\00"},
        {"", "nameless attribute"},
        {"Number", "-2147483648"},
    };
    TXMLFile file;
    TQVXMLNode* root = file.AddNode("Document");
    TQVXMLNode* level = root;
    // Each case is tested at three places: as an attribute of the current level, as an attribute
    // of a sibling, and as part of the name of the next nested element. The nesting also makes the
    // tabs grow, which must not leak into names or values.
    for (const Case& c : cases) {
        level->AddAttribute(c.name, c.value);
        level->AddChild("Sibling")->AddAttribute(c.name, c.value);
        level = level->AddChild(std::string("Nested ") + c.name);
    }
    file.AddNode("Second")->AddChild("Only child");

    const std::string text = file.SaveToText();
    TXMLFile back;
    back.LoadFromText(text);
    // Comparing the dumps shows that the content survived, and comparing the texts shows that a
    // second save is stable. The text also covers the exact layout, which the dump leaves out.
    EXPECT_EQ(Dump(back), Dump(file));
    EXPECT_EQ(back.SaveToText(), text);
}

TEST(LineXML, ReadingSkipsWhatItDoesNotUnderstand)
{
    struct Case {
        const char* what;
        std::string text;
        std::string tree;
    };
    // Lines are judged one at a time, and a close tag closes the innermost open element whatever
    // its name. In the self-closing case <B/> opens B, x lands in B, </A> closes B, and y
    // therefore still goes to A. A value with an additional angle bracket no longer counts as a
    // leaf, so its line opens an element. In the NUL case the length 27 is given so that the
    // literal is not cut at the NUL before the parser sees it.
    const Case cases[] = {
        {"empty text", "", ""},
        {"declaration", "<?xml version=\"1.0\"?>\r\n<A>\r\n<x>1</x>\r\n</A>\r\n", "A{x=1;}"},
        {"declaration inside", "<A>\r\n<?pi?>\r\n<x>1</x>\r\n</A>", "A{x=1;}"},
        {"comments and plain text", "<A>\n<!-- note -->\nplain text\n<x>1</x>\n</A>\nafter", "A{x=1;}"},
        {"comment over lines", "<!-- start\n<B>\n-->\n<x>1</x>", "B{x=1;}"},
        {"leaf at the top", "<x>1</x>\n<A>\n</A>", "A{}"},
        {"self-closing tag opens", "<A>\n<B/>\n<x>1</x>\n</A>\n<y>2</y>", "A{y=2;B{x=1;}}"},
        {"close tag of another name", "<A>\n<x>1</x>\n</B>\n<C>\n</C>", "A{x=1;} C{}"},
        {"surplus close tags", "</Z>\n<A>\n</A>\n</A>\n</A>", "A{}"},
        {"missing close tags", "<A>\n<B>\n<x>1</x>", "A{B{x=1;}}"},
        {"value with <", "<A>\n<x>a<b</x>\n<y>1</y>\n</A>", "A{x>a<b</x>{y=1;}}"},
        {"value with >", "<A>\n<x>a>b</x>\n</A>", "A{x>a>b</x>{}}"},
        {"value over two lines", "<A>\n<x>a\nb</x>\n</A>", "A{}"},
        {"blanks and tabs around lines", " \t<A>  \n\t <x> v </x>\t\n\n   \n</A> ", "A{x= v ;}"},
        {"CR, LF and CR LF", "<A>\r<x>1</x>\n<y>2</y>\r\n</A>\r\r\n<B>", "A{x=1;y=2;} B{}"},
        {"NUL ends the text", std::string("<A>\n<x>1</x>\n\0<y>2</y>\n</A>", 27), "A{x=1;}"},
        {"empty names", "<>\n<>v</>\n</>", "{=v;}"},
        {"leaf with names the other way", "<A>\n</a><b>\n</A>", "A{/a=;}"},
        {"lone angle brackets", "<\n>\n<A\nA>\n<A>\n<x>1</x>", "A{x=1;}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBack(c.text), c.tree) << c.what;
}

TEST(LineXML, LoadingReplacesTheNodesAndEmptyTextReparsesTheLines)
{
    TXMLFile file;
    // The first load leaves two nodes, so the next one would show "A{} B{} C{}" if it added to
    // them instead of replacing them.
    file.LoadFromText("<A>\n</A>\n<B>\n</B>");
    ASSERT_EQ(Dump(file), "A{} B{}");
    file.LoadFromText("<C>\n</C>");
    EXPECT_EQ(Dump(file), "C{}");

    // An empty text parses the lines already there: the ones the writer left, indented.
    file.AddNode("D")->AddAttribute("k", "v");
    // The returned text is not needed here. The call matters for what it leaves in Lines, which
    // the load of an empty text then parses.
    file.SaveToText();
    file.LoadFromText("");
    EXPECT_EQ(Dump(file), "C{} D{k=v;}");

    // An object that has neither loaded nor saved has no lines to fall back on, so the same call
    // gives no nodes. An index past the end returns null and does not throw.
    TXMLFile fresh;
    fresh.LoadFromText("");
    EXPECT_EQ(fresh.GetNodeCount(), 0u);
    EXPECT_EQ(fresh.GetNode(0), nullptr);
}

TEST(LineXML, FilesAreDecodedByTheirByteOrderMark)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        std::string tree;
    };
    // All encodings end up as single-byte text: the euro sign becomes 80, and a character without
    // a place there becomes one "?", also when it took a surrogate pair. In the damaged case FF
    // gives one "?" and the cut sequence E2 82 gives another. A NUL ends UTF-16 text as it does
    // plain text, and the odd last byte is dropped.
    const Case cases[] = {
        {"ANSI", "<A>\r\n<x>caf\xE9</x>\r\n</A>\r\n", "A{x=caf\xE9;}"},
        {"UTF-8", "\xEF\xBB\xBF<A>\r\n<x>caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD</x>\r\n</A>\r\n", "A{x=caf\xE9 \x80 ?;}"},
        {"UTF-8 damaged", "\xEF\xBB\xBF<A>\n<x>\xC3</x>\n<y>\xFF\xE2\x82</y>\n</A>", "A{x=?;y=??;}"},
        {"UTF-16 LE", Utf16(u"<A>\r\n<x>caf\u00E9 \u20AC</x>\r\n</A>\r\n", false), "A{x=caf\xE9 \x80;}"},
        {"UTF-16 BE", Utf16(u"<A>\n<x>\U0001F600</x>\n</A>\n", true), "A{x=?;}"},
        {"UTF-16 with NUL", Utf16(std::u16string(u"<A>\n<x>1</x>\n\0<y>2</y>", 22), false), "A{x=1;}"},
        {"UTF-16 odd length", Utf16(u"<A>\n<x>1</x>", false) + "<", "A{x=1;}"},
        {"empty", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each case, so no case can read the bytes of the one before.
        const std::string path = folder.File("doc" + std::to_string(n++) + ".xml");
        ASSERT_TRUE(WriteFileBytesAtomic(path, c.bytes));
        TXMLFile file;
        ASSERT_TRUE(file.LoadFromFile(path)) << c.what;
        EXPECT_EQ(Dump(file), c.tree) << c.what;
    }

    TXMLFile file;
    // The node is put there first so that the failed load has something to remove.
    file.AddNode("Old");
    EXPECT_FALSE(file.LoadFromFile(folder.File("missing.xml")));
    EXPECT_EQ(file.GetNodeCount(), 0u) << "the old nodes are gone even when the file is not";
}

TEST(LineXML, DeepAndWideTextsReadWithoutRecursionOrKeyExhaustion)
{
    // Deep enough that a reader using one call per level would risk running out of stack.
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<n>\n";
    deep += "<leaf>x</leaf>\n";
    for (int i = 0; i < depth; ++i)
        deep += "</n>\n";
    {
        // The block ends the life of the deep tree before the wide one is built, so tearing down
        // 100000 levels is part of the test as well.
        TXMLFile file;
        file.LoadFromText(deep);
        ASSERT_EQ(file.GetNodeCount(), 1u);
        const TQVXMLNode* node = file.GetNode(0);
        // Counts from 1 for the root and walks down in a loop, because the recursive Dump would
        // itself need a call per level. The innermost element has no child, only the leaf as an
        // attribute, which ends the loop.
        int levels = 1;
        while (node->GetChildCount() == 1) {
            node = node->GetChild(0);
            ++levels;
        }
        EXPECT_EQ(levels, depth);
        EXPECT_EQ(node->GetAttributeValue("leaf", ""), "x");
        // WriteLines fills Lines without indentation. With tabs this tree would need about ten
        // billion of them, since the tags at level n carry n tabs each.
        file.WriteLines();
        // One open and one close tag per level plus the leaf make 200001 lines. Indexes 0 to 99999
        // are the open tags, so the leaf stands at index 100000.
        EXPECT_EQ(file.Lines.Count(), 2 * depth + 1);
        EXPECT_EQ(file.Lines[depth], "<leaf>x</leaf>");
    }

    // More attributes in one element than there are four-digit keys.
    const int width = 70000;
    std::string wide = "<W>\n";
    // The attributes all share one name, so a collision would show as a lost entry. W is left
    // unclosed, which the reader accepts.
    for (int i = 0; i < width; ++i)
        wide += "<a>" + std::to_string(i) + "</a>\n";
    TXMLFile file;
    file.LoadFromText(wide);
    ASSERT_EQ(file.GetNodeCount(), 1u);
    ASSERT_EQ(file.GetNode(0)->GetAttributeCount(), static_cast<uint32_t>(width));
    EXPECT_EQ(file.GetNode(0)->GetAttribute(width - 1)->Value, std::to_string(width - 1));
}

TEST(LineXML, LookupsByName)
{
    TXMLFile file;
    TQVXMLNode* first = file.AddNode("First");
    TQVXMLNode* x = first->AddChild("X");
    TQVXMLNode* firstY = first->AddChild("Y");
    first->AddChild("Y");
    TQVXMLNode* second = file.AddNode("Y");
    TQVXMLNode* third = file.AddNode("X");

    // Each top-level node and then its children, before the next top-level node.
    EXPECT_EQ(file.GetNodeByName("First"), first);
    // The Y below First wins over the top-level Y, because the children of First are searched
    // before the second top-level node is looked at.
    EXPECT_EQ(file.GetNodeByName("Y"), firstY);
    EXPECT_EQ(file.GetNodeByName("X"), x);
    EXPECT_NE(file.GetNodeByName("X"), third);
    // Names are compared with their case, so "y" does not find "Y".
    EXPECT_EQ(file.GetNodeByName("y"), nullptr);
    EXPECT_EQ(file.GetNodeCount(), 3u);
    // With 1 as second argument a missing name is created instead of returning null, and the new
    // node goes to the end of the top level. Repeating the call finds that node and adds nothing.
    TQVXMLNode* made = file.GetNodeByName("Z", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(file.GetNodeCount(), 4u);
    EXPECT_EQ(file.GetNode(3), made);
    EXPECT_EQ(file.GetNodeByName("Z", 1), made);
    EXPECT_EQ(file.GetNodeCount(), 4u);
    EXPECT_EQ(second->Name, "Y");

    // The create flag has no effect when the name exists: the first of the two Y children comes
    // back and the count stays at three.
    EXPECT_EQ(first->GetChildByName("Y", 1), firstY);
    EXPECT_EQ(first->GetChildCount(), 3u);
    EXPECT_EQ(first->GetChildByName("New", 0), nullptr);
    TQVXMLNode* fresh = first->GetChildByName("New", 1);
    EXPECT_EQ(first->GetChildCount(), 4u);
    EXPECT_EQ(first->Nodes.Find("New"), fresh) << "a child made by name is keyed by it";
    EXPECT_EQ(first->GetChild(4), nullptr);

    EXPECT_EQ(first->GetAttributeByName("a"), nullptr);
    // An attribute made by lookup starts with an empty value. It counts as present from then on,
    // so later reads return "" and not their default.
    TXMLAttribute* a = first->GetAttributeByName("a", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Value, "");
    EXPECT_EQ(first->GetAttributeByName("a", 1), a);
    // AddAttribute does not replace an attribute of the same name but adds a second one. Lookups
    // go on returning the first, so "second" stays hidden although the count is 2.
    first->AddAttribute("a", "second");
    EXPECT_EQ(first->GetAttributeValue("a", "dflt"), "");
    EXPECT_EQ(first->GetAttributeValue("b", "dflt"), "dflt");
    EXPECT_EQ(first->GetAttributeCount(), 2u);
}

TEST(LineXML, AttributeIntegersFallBackToTheDefault)
{
    // A node works without a file around it, which is enough for testing the conversions.
    TQVXMLNode node;
    node.AddAttribute("good", "12");
    node.AddAttribute("negative", "-5");
    node.AddAttribute("bad", "x");
    node.AddAttribute("empty", "");
    struct Case {
        const char* name;
        const char* defaultText;
        int32_t expected;
    };
    // A missing, empty or non-numeric value makes the default text count, which is converted in
    // turn: "empty" with "-3" gives -3.
    const Case cases[] = {
        {"missing", "7", 7}, {"bad", "7", 7}, {"empty", "-3", -3}, {"good", "7", 12}, {"negative", "0", -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.GetAttributeInt(c.name, c.defaultText), c.expected) << c.name;
    // When the value and the default are both unusable there is nothing left to return, so the
    // conversion error reaches the caller. An empty default text is unusable too.
    EXPECT_THROW(node.GetAttributeInt("bad", "y"), EConvertError);
    EXPECT_THROW(node.GetAttributeInt("missing", ""), EConvertError);
    EXPECT_EQ(node.GetAttributeInt("good", "y"), 12) << "the default is read only when needed";
}

TEST(LineXML, LineFunctions)
{
    struct Kind {
        const char* line;
        TXMLLineKind kind;
        const char* stripped;
    };
    // The kind depends on the brackets in the line and not on whether it is valid XML. Thus
    // "</a><b>" is a leaf, three opening brackets as in "<a><b></b>" make an open tag, and a
    // comment counts as one only if it also ends on the line. A "<?" puts the line under Other
    // even inside a value. A null in the third column means that stripping is not checked for that
    // line.
    const Kind kinds[] = {
        {"<A>", TXMLLineKind::OpenTag, "A"},
        {"<A B>", TXMLLineKind::OpenTag, "A B"},
        {"<A/>", TXMLLineKind::OpenTag, "A"},
        {"<>", TXMLLineKind::OpenTag, ""},
        {"<a><b></b>", TXMLLineKind::OpenTag, "a><b></b>"},
        {"</A>", TXMLLineKind::CloseTag, "A"},
        {"</>", TXMLLineKind::CloseTag, ""},
        {"<a>1</a>", TXMLLineKind::Leaf, nullptr},
        {"<a></a>", TXMLLineKind::Leaf, nullptr},
        {"</a><b>", TXMLLineKind::Leaf, nullptr},
        {"<!-- note -->", TXMLLineKind::Comment, nullptr},
        {"<!-- <a>1</a> -->", TXMLLineKind::Comment, nullptr},
        {"<!-- open", TXMLLineKind::Other, nullptr},
        {"<!-- <A> >", TXMLLineKind::OpenTag, nullptr},
        {"<?xml version=\"1.0\"?>", TXMLLineKind::Other, nullptr},
        {"<a>1<?</a>", TXMLLineKind::Other, nullptr},
        {"text", TXMLLineKind::Other, nullptr},
        {"<A", TXMLLineKind::Other, nullptr},
        {"A>", TXMLLineKind::Other, nullptr},
        {"", TXMLLineKind::Other, nullptr},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(ClassifyXMLLine(k.line), k.kind) << k.line;
        if (k.stripped) {
            EXPECT_EQ(StripXMLTag(k.line), k.stripped) << k.line;
        }
    }

    EXPECT_EQ(XMLTagName("<Name> v </Name>"), "Name");
    EXPECT_EQ(XMLTagValue("<Name> v </Name>"), " v ");
    EXPECT_EQ(XMLTagValue("<a></a>"), "");
    EXPECT_EQ(XMLTagName("no brackets"), "");
    EXPECT_EQ(XMLTagValue("<a"), "");
    // The second argument is not searched for as a whole: "<x" does not occur in "a<b<c", yet the
    // result is 2. An empty one counts nothing.
    EXPECT_EQ(CountChar("a<b<c", "<x"), 2);
    EXPECT_EQ(CountChar("abc", ""), 0);

    // Outer blanks and tabs go, and lines that are empty afterwards are removed, so five lines
    // become three.
    TStringList lines({" \t<A>", "", "<x>1</x>\t", "  ", "</A>"});
    CleanXMLLines(lines);
    EXPECT_EQ(lines, TStringList({"<A>", "<x>1</x>", "</A>"}));

    // An open tag indents what follows and a close tag steps back before it is written itself. The
    // second </A> has no level left to close and stays at the margin, so <C> after it starts at
    // the margin too. Empty lines get no tabs.
    TStringList written({"<A>", "<x>1</x>", "", "<B>", "text", "</B>", "</A>", "</A>", "<C>"});
    IndentXMLLines(written);
    EXPECT_EQ(written, TStringList({"<A>", "\t<x>1</x>", "", "\t<B>", "\t\ttext", "\t</B>", "</A>", "</A>", "<C>"}));
}

TEST(LineXML, AttributeParseAndText)
{
    TXMLAttribute attribute;
    // The blanks next to the tags belong to the value and are not trimmed.
    attribute.Parse("<Key> some value </Key>");
    EXPECT_EQ(attribute.Name, "Key");
    EXPECT_EQ(attribute.Value, " some value ");
    EXPECT_EQ(TXMLAttribute("n", "").ToText(), "<n></n>");
    EXPECT_EQ(TXMLAttribute("", "v").ToText(), "<>v</>");
}
