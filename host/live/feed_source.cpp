/*
 * Parses the endpoint text, then opens the receiver only if parsing succeeded.
 */
#include "host/live/feed_source.h"

bool FeedSource::open(const std::string& endpoint, std::string* error) {
    FeedEndpoint where;
    return parse_feed_endpoint(endpoint, false, &where, error) && receiver_.open(where, error);
}
