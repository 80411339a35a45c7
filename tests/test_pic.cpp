// The interrupt controller pair: masking, priority, end-of-interrupt,
// cascading, and handlers nesting through the machine.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"

using pc::PicPair;

TEST(Pic, MaskedLinesWaitAndUnmaskingReleasesThem) {
  PicPair pic(0xFF, 0xFF);
  pic.raise(3);
  EXPECT_FALSE(pic.pending());
  pic.write(PicPair::kPrimaryData, 0xF7);
  ASSERT_TRUE(pic.pending());
  EXPECT_EQ(pic.acknowledge(), 3);
  EXPECT_EQ(pic.in_service(0), 0x08);
  EXPECT_EQ(pic.requests(0), 0x00);
}

TEST(Pic, LowerNumberWinsAndInServiceBlocksEqualAndLower) {
  PicPair pic(0x00, 0x00);
  pic.raise(4);
  pic.raise(1);
  EXPECT_EQ(pic.acknowledge(), 1);
  EXPECT_EQ(pic.acknowledge(), -1);  // IRQ4 waits while IRQ1 is in service
  pic.raise(0);
  EXPECT_EQ(pic.acknowledge(), 0);   // a higher priority nests
  pic.write(PicPair::kPrimaryCommand, 0x20);  // EOI clears the highest in service: IRQ0
  EXPECT_EQ(pic.in_service(0), 0x02);
  pic.write(PicPair::kPrimaryCommand, 0x20);
  EXPECT_EQ(pic.acknowledge(), 4);
}

TEST(Pic, SecondaryCascadesThroughInputTwo) {
  PicPair pic(0x00, 0x00);
  pic.raise(11);
  pic.raise(3);
  EXPECT_EQ(pic.acknowledge(), 11);  // input 2 outranks input 3
  EXPECT_EQ(pic.in_service(0), 0x04);
  EXPECT_EQ(pic.in_service(1), 0x08);
  EXPECT_EQ(pic.acknowledge(), -1);
  // EOI to the secondary alone leaves the cascade input in service.
  pic.write(PicPair::kSecondaryCommand, 0x20);
  EXPECT_EQ(pic.acknowledge(), -1);
  pic.write(PicPair::kPrimaryCommand, 0x20);
  EXPECT_EQ(pic.acknowledge(), 3);
}

TEST(Pic, CascadeMaskHidesTheSecondaryAndReadsFollowOcw3) {
  PicPair pic(0x04, 0x00);
  pic.raise(9);
  EXPECT_FALSE(pic.pending());
  EXPECT_EQ(pic.read(PicPair::kSecondaryCommand), 0x02);  // IRR by default
  pic.write(PicPair::kPrimaryData, 0x00);
  EXPECT_EQ(pic.acknowledge(), 9);
  pic.write(PicPair::kSecondaryCommand, 0x0B);
  EXPECT_EQ(pic.read(PicPair::kSecondaryCommand), 0x02);  // ISR now
  EXPECT_EQ(pic.read(PicPair::kSecondaryData), 0x00);
}

namespace {
std::string order;
void low_handler(pc::Machine& m) {  // IRQ3: acknowledges early and lets others in
  order += "3<";
  m.out_byte(PicPair::kPrimaryCommand, 0x20);
  m.enable_interrupts();
  m.pic.raise(0);
  m.in_byte(0x80);  // any port access lets the pending IRQ0 in
  order += ">3";
}
void timer_handler(pc::Machine& m) {
  order += "0";
  m.out_byte(PicPair::kPrimaryCommand, 0x20);
}
void silent_handler(pc::Machine& m) {
  order += "4";
  m.in_byte(0x80);
  order += "!";  // with interrupts off nothing nests here
  m.out_byte(PicPair::kPrimaryCommand, 0x20);
}
}  // namespace

TEST(Pic, HandlersNestWhenTheyReenableInterrupts) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  f.machine.extender.set_irq_vector(3, pc::irq_handler<low_handler>(f.machine));
  f.machine.extender.set_irq_vector(0, pc::irq_handler<timer_handler>(f.machine));
  order.clear();
  f.machine.pic.raise(3);
  f.machine.enable_interrupts();
  EXPECT_EQ(order, "3<0>3");
  EXPECT_EQ(f.machine.pic.in_service(0), 0);
}

TEST(Pic, HandlersWithInterruptsOffDoNotNest) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  f.machine.extender.set_irq_vector(4, pc::irq_handler<silent_handler>(f.machine));
  f.machine.extender.set_irq_vector(0, pc::irq_handler<timer_handler>(f.machine));
  order.clear();
  f.machine.pic.raise(4);
  f.machine.pic.raise(0);
  f.machine.pic.acknowledge();  // IRQ0 taken first by priority...
  f.machine.pic.write(PicPair::kPrimaryCommand, 0x20);
  f.machine.enable_interrupts();  // ...so only IRQ4 remains to run
  EXPECT_EQ(order, "4!");
  f.machine.pic.raise(4);
  f.machine.pic.raise(0);
  f.machine.in_byte(0x80);
  EXPECT_EQ(order, "4!04!");  // IRQ0 first, then IRQ4, one after the other
}
