// The external object's answers, method by method.
#include "browser/imp_idispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/external_name.h"
#include "platform/text.h"
#include "support/external_names.h"

namespace {

// These two identifiers serve as interfaces the object has to refuse in the QueryInterface test.
const plat::Guid kIidDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const plat::Guid kIidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

std::string Name(const char16_t* name) { return plat::ToUtf8(name); }

// Checks the rule itself, apart from the object; GetIDsOfNames below is run over the same table,
// so the two cannot drift apart unnoticed.
TEST(ImpIDispatch, NameRule) {
  for (const ExternalNameCase& c : kExternalNameCases) EXPECT_EQ(IsExternalMemberName(c.name), c.member) << Name(c.name);
  EXPECT_FALSE(IsExternalMemberName(static_cast<const char16_t*>(nullptr)));
  // Folding subtracts 0xFEE0 from the range 0xFF01 to 0xFF5E, so 0xFF58 becomes 0x78, the letter
  // x. The next lines check both ends of the range, the first character past it, the wide space,
  // which has its own mapping, and a plain letter that must stay as it is.
  EXPECT_EQ(FoldWidth(u'\uff58'), u'x');
  EXPECT_EQ(FoldWidth(u'\uff01'), u'!');
  EXPECT_EQ(FoldWidth(u'\uff5e'), u'~');
  EXPECT_EQ(FoldWidth(u'\uff5f'), u'\uff5f');
  EXPECT_EQ(FoldWidth(u'\u3000'), u' ');
  EXPECT_EQ(FoldWidth(u'x'), u'x');
}

TEST(ImpIDispatch, GetIDsOfNamesGivesEveryNameAnEntry) {
  CImpIDispatch object;
  for (const ExternalNameCase& c : kExternalNameCases) {
    const char16_t* names[] = {c.name};
    // 777 is neither a valid answer nor the -1 for unknown names, so an entry that was left
    // unwritten shows up.
    plat::DispatchId id = 777;
    plat::Result r = object.GetIDsOfNames(plat::kIidNull, names, 1, 0x0409, &id);
    EXPECT_EQ(r, c.member ? plat::kOk : plat::kUnknownName) << Name(c.name);
    EXPECT_EQ(id, c.member ? 12345 : -1) << Name(c.name);
  }

  // One unknown name fails the call, but every name still gets its entry, in order.
  const char16_t* mixed[] = {u"xxyyzz", u"foo", nullptr, u"\uff58\uff58\uff59", u"XXYYZZ"};
  // The wide spelling at index 3 folds to "xxy" and is known, while upper case is not folded and
  // stays unknown. A null name counts as unknown and does not stop the loop.
  std::vector<plat::DispatchId> ids(5, 777);
  EXPECT_EQ(object.GetIDsOfNames(plat::kIidNull, mixed, 5, 0, ids.data()), plat::kUnknownName);
  EXPECT_EQ(ids, (std::vector<plat::DispatchId>{12345, -1, -1, 12345, -1}));

  const char16_t* known[] = {u"xxy", u"xxyyzz"};
  // One entry more than there are names, to catch a write past the count.
  std::vector<plat::DispatchId> knownIds(3, 777);
  EXPECT_EQ(object.GetIDsOfNames(plat::kIidNull, known, 2, 0, knownIds.data()), plat::kOk);
  EXPECT_EQ(knownIds, (std::vector<plat::DispatchId>{12345, 12345, 777})) << "no entry past the count";

  // With a count of 0 neither array may be touched, so both can be null.
  EXPECT_EQ(object.GetIDsOfNames(plat::kIidNull, nullptr, 0, 0, nullptr), plat::kOk);
}

// A value is written only when the id is 12345, the property-get bit is set and there is a place
// for the result. Every other row still answers kOk and leaves the result alone, so a caller has
// to look at what was written, not at the return code.
TEST(ImpIDispatch, InvokeAnswersOnlyAPropertyReadOfItsMember) {
  CImpIDispatch object;
  const struct {
    plat::DispatchId id;
    uint16_t flags;
    bool withResult;
    bool writes;
  } cases[] = {
      {12345, plat::kDispatchPropertyGet, true, true},
      {12345, plat::kDispatchMethod | plat::kDispatchPropertyGet, true, true},
      {12345, plat::kDispatchMethod, true, false},
      {12345, plat::kDispatchPropertyPut, true, false},
      {12345, plat::kDispatchPropertyPutRef, true, false},
      {12345, 0, true, false},
      {12345, plat::kDispatchPropertyGet, false, false},
      {0, plat::kDispatchPropertyGet, true, false},
      {-1, plat::kDispatchPropertyGet, true, false},
      {12346, plat::kDispatchPropertyGet, true, false},
      {-550, plat::kDispatchMethod, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " flags " + std::to_string(c.flags));
    plat::InvokeResult result;
    // Filled with a number beforehand, so that a row which must not write can be told from one
    // that wrote an empty value.
    result.value.type = plat::VarType::kI4;
    result.value.number = 42;
    EXPECT_EQ(object.Invoke(c.id, plat::kIidNull, 0, c.flags, c.withResult ? &result : nullptr), plat::kOk);
    EXPECT_EQ(result.written, c.writes);
    if (c.writes) {
      EXPECT_EQ(result.value.type, plat::VarType::kString);
      EXPECT_EQ(result.value.text, u"Wibble");
    } else {
      EXPECT_EQ(result.value.type, plat::VarType::kI4) << "nothing written";
      EXPECT_EQ(result.value.number, 42);
    }
  }
}

TEST(ImpIDispatch, QueryInterfaceAndTypeInfo) {
  CImpIDispatch object;
  const struct {
    plat::Guid iid;
    bool answers;
  } cases[] = {
      {plat::kIidUnknown, true},
      {plat::kIidDispatch, true},
      {plat::kIidNull, false},
      {kIidDocHostUIHandler, false},
      {kIidDispatchEx, false},
  };
  // Follows the expected reference count: each granted interface adds one reference, a refused one
  // adds none.
  uint32_t count = 0;
  for (const auto& c : cases) {
    // A refused query has to set the output to null, which only shows if it was something else
    // before.
    plat::AutomationObject* out = reinterpret_cast<plat::AutomationObject*>(&count);  // anything but null
    plat::Result r = object.QueryInterface(c.iid, &out);
    EXPECT_EQ(r, c.answers ? plat::kOk : plat::kNoInterface);
    EXPECT_EQ(out, c.answers ? static_cast<plat::AutomationObject*>(&object) : nullptr);
    if (c.answers) ++count;
    EXPECT_EQ(object.RefCount(), count);
  }
  uint32_t typeInfoCount = 99;
  EXPECT_EQ(object.GetTypeInfoCount(&typeInfoCount), plat::kNotImplemented);
  EXPECT_EQ(typeInfoCount, 99u) << "the output is not written";
  EXPECT_EQ(object.GetTypeInfo(0, 0x0409), plat::kNotImplemented);
}

// The object lives on the stack here, so a Release that deleted it at 0 would free memory that was
// never allocated on the heap.
TEST(ImpIDispatch, ReferenceCountNeverEndsTheObject) {
  CImpIDispatch object;
  EXPECT_EQ(object.RefCount(), 0u);
  EXPECT_EQ(object.AddRef(), 1u);
  EXPECT_EQ(object.AddRef(), 2u);
  EXPECT_EQ(object.AddRef(), 3u);
  EXPECT_EQ(object.Release(), 2u);
  EXPECT_EQ(object.Release(), 1u);
  EXPECT_EQ(object.Release(), 0u);
  EXPECT_EQ(object.RefCount(), 0u);
  // Still answering at 0.
  const char16_t* names[] = {u"xxyyzz"};
  plat::DispatchId id = 0;
  EXPECT_EQ(object.GetIDsOfNames(plat::kIidNull, names, 1, 0, &id), plat::kOk);
  EXPECT_EQ(id, 12345);
  plat::InvokeResult result;
  EXPECT_EQ(object.Invoke(id, plat::kIidNull, 0, plat::kDispatchPropertyGet, &result), plat::kOk);
  EXPECT_EQ(result.value.text, u"Wibble");
  // Counting simply goes on from 0, as for a fresh object.
  EXPECT_EQ(object.AddRef(), 1u);
}

// The page script is generated from the same rule and value; its behaviour is checked against
// a real script engine in the GTK tests.
TEST(ImpIDispatch, PageScriptCarriesTheRuleAndTheValue) {
  CImpIDispatch object;
  std::string script = object.PageScriptObject();
  // The script has to contain the rule text word for word, so page and native object decide on
  // names by one source.
  EXPECT_NE(script.find(ExternalMemberRuleScript()), std::string::npos);
  EXPECT_NE(script.find("\\u0057\\u0069\\u0062\\u0062\\u006c\\u0065"), std::string::npos);  // Wibble
  // The same folding as numbers: 65281 is 0xFF01, 65374 is 0xFF5E, and adding -65248 turns them
  // into 33 and 126, the characters "!" and "~".
  EXPECT_NE(script.find("[65281,65374,-65248]"), std::string::npos);
}

}  // namespace
