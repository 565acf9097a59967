# The JSON libraries the benchmark compares against (RapidJSON and nlohmann::json are header-only).
find_package(simdjson REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(RapidJSON REQUIRED)
target_include_directories(${name} SYSTEM PRIVATE ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
target_link_libraries(${name} PRIVATE simdjson::simdjson nlohmann_json::nlohmann_json)
