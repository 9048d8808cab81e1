# The test relay (a library for tests and benchmarks, and a program for scripts); included by the
# test suite and by the benchmarks, defined once.
if(NOT TARGET quorvel_udp_relay_lib)
    find_package(Threads REQUIRED)
    add_library(quorvel_udp_relay_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/UdpRelay.cpp)
    target_include_directories(quorvel_udp_relay_lib PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(quorvel_udp_relay_lib PUBLIC Threads::Threads)
    add_executable(quorvel_udp_relay ${CMAKE_CURRENT_LIST_DIR}/RelayMain.cpp)
    target_link_libraries(quorvel_udp_relay PRIVATE quorvel_udp_relay_lib)
endif()
