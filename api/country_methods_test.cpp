// The world country methods as the interface calls them.
#include <gtest/gtest.h>

#include "api/register.h"
#include "tests/temp_dir.h"

namespace korvane::api {
namespace {

class CountryMethods : public ::testing::Test {
 protected:
  CountryMethods() : services(host::fixedDataLocation(dir.path()), events) {
    services.registerAll(dispatcher);
  }
  Json rpc(const std::string& method, Json params = Json::object()) {
    return dispatcher.handleJson(
        Json{{"id", 1}, {"method", method}, {"params", std::move(params)}});
  }

  testing::TempDir dir;
  EventHub events;
  Dispatcher dispatcher;
  CoreServices services;
};

TEST_F(CountryMethods, PickListsAndNames) {
  Json list = rpc("worldPickList");
  ASSERT_TRUE(list.contains("result")) << list.dump();
  ASSERT_EQ(list["result"].size(), 217u);
  const Json& first = list["result"][0];
  for (const char* member : {"iso3", "name_vi", "name", "flag"})
    EXPECT_TRUE(first.contains(member));
  Json hinted = rpc("worldPickListWithHints");
  ASSERT_TRUE(hinted.contains("result"));
  EXPECT_EQ(hinted["result"].size(), 217u);
  EXPECT_EQ(rpc("countryNameVi", {{"iso3", "KOR"}})["result"], "Hàn Quốc");
  EXPECT_EQ(rpc("countryNameVi", {{"iso3", "ABC"}})["result"], "ABC");
}

TEST_F(CountryMethods, NameWithoutCodeIsRefused) {
  for (const Json& params : {Json::object(), Json{{"iso3", 704}}}) {
    Json answer = rpc("countryNameVi", params);
    ASSERT_TRUE(answer.contains("error")) << params.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("iso3"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvane::api
